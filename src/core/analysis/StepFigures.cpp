/*
 * Looks up step figures by enumerator and turns their times into marker positions. A constant
 * table supplies name, unit and text number, while the values come from the StepFigures passed in.
 * No figure is computed here.
 */
#include "analysis/StepFigures.h"

#include <cmath>

namespace pl::analysis {

namespace {

// Rows must keep the order of the Figure enumerators, since figureInfo uses the enumerator as
// index: T63 is 2 and finds the third row.
constexpr std::array<FigureInfo, FigureCount> kFigures{{
    {Figure::DeadTime, "deadtime", "s", 460},
    {Figure::RiseTime, "rise", "s", 461},
    {Figure::T63, "t63", "s", 462},
    {Figure::T86, "t86", "s", 463},
    {Figure::T98, "t98", "s", 464},
    {Figure::Overshoot, "overshoot", "% of step", 465},
    {Figure::SettlingTime, "settling", "s", 466},
    {Figure::Deviation, "deviation", "%", 467},
}};

// An empty offset stays empty, so an unreached level gets no marker time; a step at 0.5 s with
// offset 0.12 s gives 0.62 s.
std::optional<double> after(double origin, const std::optional<double>& offset)
{
    if (!offset) return std::nullopt;
    return origin + *offset;
}

}  // namespace

const std::array<FigureInfo, FigureCount>& figureTable()
{
    return kFigures;
}

const FigureInfo& figureInfo(Figure f)
{
    return kFigures[static_cast<std::size_t>(f)];
}

std::optional<double> figureValue(const StepFigures& figures, Figure f)
{
    switch (f) {
        case Figure::DeadTime:
            return figures.deadTime;
        case Figure::RiseTime:
            return figures.riseTime;
        case Figure::T63:
            return figures.t63;
        case Figure::T86:
            return figures.t86;
        case Figure::T98:
            return figures.t98;
        // A plain number, so never empty: without overshoot it reads 0.
        case Figure::Overshoot:
            return figures.overshoot;
        case Figure::SettlingTime:
            return figures.settlingTime;
        case Figure::Deviation:
            return figures.deviation;
    }
    return std::nullopt;
}

StepMarkers markersOf(const StepFigures& figures)
{
    StepMarkers m;
    m.step = figures.stepTime;
    m.deadTime = after(figures.stepTime, figures.deadTime);
    m.t63 = after(figures.stepTime, figures.t63);
    m.settling = after(figures.stepTime, figures.settlingTime);
    m.peak = after(figures.stepTime, figures.peakTime);
    m.target = figures.setpointAfter;
    m.bandLow = figures.bandLow;
    m.bandHigh = figures.bandHigh;
    return m;
}

}  // namespace pl::analysis
