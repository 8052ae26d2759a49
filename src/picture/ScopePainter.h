#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>
#include <array>
#include <functional>
#include <vector>

#include "picture/ScopeViewState.h"

class QPainter;

namespace pl::blocks {
struct SampleStore;
struct ScopeSetup;
class ScopeSignalNames;
}  // namespace pl::blocks
namespace pl::text {
class Texts;
}

namespace pl::ui {

// The texts of the picture that come from the string table: the channel names of the set-up
// and the readout label.
struct ScopePictureTexts {
    QString readoutTime;                 // "Readout Time"
    std::array<QString, 4> analogNames;  // signal name of each analog channel
    std::array<QString, 4> binaryNames;  // signal name of each binary channel
    std::array<bool, 4> analogOff{};     // the channel shows "none" and is not drawn
    QString incomplete;                  // "Recording incomplete: %1 of %2 samples arrived"

    // Looks the names up through the language lookup.
    static ScopePictureTexts lookUp(const blocks::ScopeSetup& setup, const blocks::ScopeSignalNames& names,
                                    const text::Texts& texts);
    // The text numbers lookUp() would fetch, to tell whether a cached copy is still right.
    static std::array<int, 9> textNumbers(const blocks::ScopeSetup& setup,
                                          const blocks::ScopeSignalNames& names);
};

// How to draw: on screen, into a file or on paper, during a recording or not.
struct ScopePaintOptions {
    // Everything black on white, channels told apart by line style (the printer's way).
    bool forPaper = false;
    // An acquisition is requested: the progress bar shows and the readout field is grey.
    bool acquisitionRequested = false;
    // The engine is streaming: traces are thinned so the frequent updates stay cheap.
    bool thinTraces = false;
    // The font of every text field, its size in device pixels.
    QFont labelFont;
    // Device pixels per screen pixel (2 on a high-density screen): lines are drawn that much
    // wider, so they look on every screen as they do on an ordinary one.
    int lineScale = 1;
    // Drawn last, over the traces, in the same mapping (e.g. analysis marks).
    std::function<void(QPainter& painter, const QTransform& toDevice, const ScopeViewState& state)> overlay;
    // Drawn before the analog traces, in the same mapping (e.g. a reference recording).
    std::function<void(QPainter& painter, const QTransform& toDevice, const ScopeViewState& state)> underlay;

    // The label font of the screen: 16 px bold, or 12 px medium when the screen is at most
    // 1000 pixels wide.
    static QFont screenFont(bool smallScreen);
};

// What the picture is drawn from.
struct ScopePictureData {
    const blocks::SampleStore& store;
    const blocks::ScopeSetup& setup;
    const ScopePictureTexts& texts;
};

// The oscilloscope picture in logical 1280 x 960 units: frame, readout panel, both percent
// scales and the time scale, grid, binary bands, the four analog and four binary traces,
// the readout cursor and the progress bar. One function of its inputs, independent of any
// window, so the screen, exports, the printer and the command-line tool draw the same
// picture. Every logical point goes through one mapping to the device; pens keep their
// device width and text its device size.
namespace scope_painter {
// One text field of the picture: logical rectangle, text, colours, border.
struct TextField {
    QRect logical;
    QString text;
    QColor textColour;
    QColor background;  // invalid: transparent
    bool border = false;
};

const std::array<QColor, 4>& channelColours();

// The mapping of a client area: the whole picture scaled by one factor both ways (its
// proportions kept) to fill the area as far as it can, centred in it.
QTransform viewMapping(QSize client);
// That factor: 1 for a 1280 x 960 area.
double viewScale(QSize client);

// The font a text field is drawn in: the label font, made smaller where the text would
// not fit the field's device rectangle, so no text is ever cut.
QFont fittedFont(const QFont& font, const QRectF& field, const QString& text);

// Draws the picture. The painter draws in device units; toDevice maps the logical units.
void paint(QPainter& painter, const QTransform& toDevice, const ScopeViewState& state,
           const ScopePictureData& data, const ScopePaintOptions& options);

// The picture as an image of the given size (at least one pixel each way).
QImage render(QSize size, const ScopeViewState& state, const ScopePictureData& data,
              const ScopePaintOptions& options);

// The text fields paint() draws, in drawing order.
std::vector<TextField> textFields(const ScopeViewState& state, const ScopePictureData& data,
                                  const ScopePaintOptions& options);

// Logical rectangle of the readout marker under the plot.
QRect markerRect(const ScopeViewState& state, bool triggerMode);
}  // namespace scope_painter

}  // namespace pl::ui
