/*
 * Paints one round LED with QPainter and holds the rule that turns an LED state word into a
 * picture. A caller gets a Picture from pictureFor and hands it to setPicture, which stores it and
 * schedules a repaint; paintEvent then looks up colours and effects through lensOf. The widget
 * keeps no timer: blinking comes from the caller passing a changing phase and setting the result
 * again. All sizes derive from the shorter side, so the lamp stays round in any rectangle.
 */
#include "diagnosis/LedLamp.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace pl::ui {

namespace {

struct Lens {
    QColor centre;
    QColor edge;
    bool glow;       // a lit LED lights up the bezel around it
    bool highlight;  // the reflection of a glossy lens
};

Lens lensOf(LedLamp::Picture picture)
{
    using P = LedLamp::Picture;
    switch (picture) {
        case P::RedLit:
            return {QColor(255, 120, 100), QColor(200, 0, 0), true, true};
        case P::GreenLit:
            return {QColor(150, 255, 140), QColor(0, 160, 20), true, true};
        case P::YellowLit:
            return {QColor(255, 250, 150), QColor(225, 180, 0), true, true};
        case P::Dark:
            return {QColor(85, 85, 85), QColor(25, 25, 25), false, true};
        case P::DarkOther:
            // Off as well, but matt: told apart from the other dark state at a glance.
            return {QColor(55, 55, 60), QColor(35, 35, 40), false, false};
        case P::Grey:
        default:
            return {QColor(215, 215, 215), QColor(175, 175, 175), false, false};
    }
}

}  // namespace

LedLamp::LedLamp(Colour colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

LedLamp::Picture LedLamp::litPicture(Colour colour)
{
    switch (colour) {
        case Colour::Red:
            return Picture::RedLit;
        case Colour::Green:
            return Picture::GreenLit;
        case Colour::Yellow:
        default:
            return Picture::YellowLit;
    }
}

// State 3 alternates with the phase: Green gives GreenLit with the phase off and Dark with it on.
// A word outside 0 to 3 counts as dark, so an unexpected value still yields a picture.
LedLamp::Picture LedLamp::pictureFor(Colour colour, int state, bool blinkPhase)
{
    switch (state) {
        case 1:
            return litPicture(colour);
        case 2:
            return Picture::DarkOther;
        case 3:
            return blinkPhase ? Picture::Dark : litPicture(colour);
        case 0:
        default:
            return Picture::Dark;
    }
}

void LedLamp::setPicture(Picture picture)
{
    // Setting the same picture again costs no repaint, so callers may do it on every tick.
    if (picture == picture_) return;
    picture_ = picture;
    update();
}

void LedLamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    // One pixel is left free as room for the bezel's outline. A side of 64 gives outer 31 and a
    // lens radius of about 22.9.
    const qreal outer = side / 2.0 - 1.0;
    const qreal lensRadius = outer * 0.74;
    const Lens lens = lensOf(picture_);

    // Metal bezel, lit from the top left.
    QLinearGradient bezel(centre - QPointF(outer, outer), centre + QPointF(outer, outer));
    bezel.setColorAt(0.0, QColor(235, 235, 235));
    bezel.setColorAt(1.0, QColor(95, 95, 95));
    p.setPen(QPen(QColor(70, 70, 70), std::max<qreal>(1.0, side / 64.0)));
    p.setBrush(bezel);
    p.drawEllipse(centre, outer, outer);

    // The halo shows over the bezel only: it fades from 0.74 of the radius, where the lens ends,
    // to nothing at the outer edge. It has to be drawn before the lens, which covers its middle.
    if (lens.glow) {
        QRadialGradient halo(centre, outer);
        QColor inner = lens.edge;
        inner.setAlpha(150);
        QColor none = lens.edge;
        none.setAlpha(0);
        halo.setColorAt(lensRadius / outer, inner);
        halo.setColorAt(1.0, none);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(centre, outer, outer);
    }

    // The lens: bright in the middle, deeper at the rim.
    QRadialGradient body(centre - QPointF(lensRadius * 0.25, lensRadius * 0.25), lensRadius * 1.2);
    body.setColorAt(0.0, lens.centre);
    body.setColorAt(1.0, lens.edge);
    p.setPen(QPen(QColor(40, 40, 40), std::max<qreal>(1.0, side / 80.0)));
    p.setBrush(body);
    p.drawEllipse(centre, lensRadius, lensRadius);

    if (lens.highlight) {
        const QPointF spot = centre - QPointF(lensRadius * 0.35, lensRadius * 0.4);
        QRadialGradient shine(spot, lensRadius * 0.45);
        shine.setColorAt(0.0, QColor(255, 255, 255, 200));
        shine.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawEllipse(spot, lensRadius * 0.45, lensRadius * 0.35);
    }
}

}  // namespace pl::ui
