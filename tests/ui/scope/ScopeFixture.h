#pragma once
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <memory>

#include "Workspace.h"
#include "blocks/SampleStore.h"
#include "picture/ScopePainter.h"
#include "picture/ScopeZoom.h"

namespace pl::ui::test {

// A workspace with a scope set-up, a recording filled by the test and the picture drawn
// from them at the export size.
class ScopeFixture : public ::testing::Test {
protected:
    ScopeFixture()
    {
        blocks::resetToDefaults(ws->scopeSetup);
        useMode(blocks::ScopeSetup::StepMode, 20);
    }

    void useMode(std::int32_t mode, std::int32_t seconds)
    {
        ws->scopeSetup.AcquisitionMode = mode;
        ws->scopeSetup.AcquisitionTime = seconds;
        state.samplePeriod = blocks::samplePeriod(ws->scopeSetup);
        scope_zoom::reset(state, static_cast<float>(seconds));
    }

    // Every slot of the recording holds the same sample.
    void fill(const blocks::Sample& s)
    {
        for (std::size_t i = 0; i < blocks::SampleStore::Slots; ++i) ws->sampleStore.store(i, s);
    }

    // A step response: channel 1 the setpoint 10 -> 90 % at a quarter, channel 2 following
    // it with a lag, channel 3 the deviation, channel 4 a slow wave; binary 2 high after the
    // step, binary 3 toggling.
    void fillStep()
    {
        ws->scopeSetup.AnalogChannel3Signal = 0;
        ws->scopeSetup.AnalogChannel4Signal = 0;
        const std::size_t n = blocks::recordLength(ws->scopeSetup);
        float follow = 10.0f;
        for (std::size_t i = 0; i < n; ++i) {
            blocks::Sample s;
            const float setpoint = i < n / 4 ? 10.0f : 90.0f;
            follow += (setpoint - follow) * 0.01f;
            s.analog[0] = setpoint;
            s.analog[1] = follow;
            s.analog[2] = std::clamp(setpoint - follow, -100.0f, 100.0f);
            s.analog[3] = 40.0f * static_cast<float>(std::sin(static_cast<double>(i) * 0.005));
            s.binary[0] = 1;
            s.binary[1] = i >= n / 4 ? 1 : 0;
            s.binary[2] = (i / 400) % 2 == 0 ? 1 : 0;
            s.binary[3] = 0;
            ws->sampleStore.store(i, s);
        }
    }

    ScopePictureTexts texts()
    {
        return ScopePictureTexts::lookUp(ws->scopeSetup, ws->scopeSignalNames, ws->texts);
    }

    QImage render(QSize size = QSize(1280, 960))
    {
        pictureTexts = texts();
        const ScopePictureData data{ws->sampleStore, ws->scopeSetup, pictureTexts};
        if (!options.labelFont.pixelSize() || options.labelFont.pixelSize() < 0) {
            options.labelFont = ScopePaintOptions::screenFont(false);
        }
        return scope_painter::render(size, state, data, options);
    }

    static QColor at(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    ScopeViewState state;
    ScopePaintOptions options;
    ScopePictureTexts pictureTexts;
};

}  // namespace pl::ui::test
