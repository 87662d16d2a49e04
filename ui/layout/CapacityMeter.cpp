#include "ui/layout/CapacityMeter.h"

#include "core/layout/LayoutModel.h"
#include "ui/text/UiText.h"

#include <QPainter>

#include <algorithm>

namespace zd::ui {

namespace {

// The meter is one strip: the bar along the top, the scale below it. Ticks never reach into
// the bar, so the bar's colours read the same at every length.
constexpr int kHeight = 26;
constexpr int kBarHeight = 9;
constexpr int kLongTick = kHeight - kBarHeight;
constexpr int kShortTick = 5;
constexpr int kLabelPixels = 14;
constexpr int kLabelGap = 3;           // between a long tick and its label
constexpr int kLastLabelFromRight = 16; // "80" stands left of the tick at the right end
constexpr int kScaleMinutes = 80;
constexpr int kMinutesPerTick = 10;
constexpr int kTicks = kScaleMinutes / kMinutesPerTick; // intervals: nine long ticks

QColor colour(std::uint32_t colorRef)
{
    Rgb rgb = fromColorRef(static_cast<int>(colorRef));
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Where the k-th long tick (k = 0 ... 8) stands; the last one on the rightmost column, so it is
// seen at any width.
int tickX(int k, int width)
{
    return k * (width - 1) / kTicks;
}

}

CapacityMeter::CapacityMeter(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    QFont labelFont = font();
    labelFont.setStyleHint(QFont::SansSerif);
    labelFont.setPixelSize(kLabelPixels);
    setFont(labelFont);
    retranslate();
}

void CapacityMeter::setSeconds(std::uint64_t seconds)
{
    if (seconds == m_seconds)
        return;
    m_seconds = seconds;
    update();
}

void CapacityMeter::retranslate()
{
    m_minuteLabel = uiFormat(core::StringId::Minutes, 0);
    update();
}

QSize CapacityMeter::sizeHint() const
{
    return { 400, kHeight };
}

void CapacityMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int const w = width();
    painter.fillRect(rect(), palette().color(QPalette::Base));

    core::CapacityBar bar = core::capacityBar(m_seconds, w);
    painter.fillRect(0, 0, bar.normalEnd, kBarHeight, colour(core::CapacityBar::kNormalColour));
    painter.fillRect(bar.normalEnd, 0, bar.overEnd - bar.normalEnd, kBarHeight, colour(core::CapacityBar::kOverColour));

    QColor const ink = palette().color(QPalette::Text);
    painter.setPen(ink);
    for (int k = 0; k <= kTicks; ++k) {
        int x = tickX(k, w);
        painter.drawLine(x, kBarHeight, x, kHeight - 1);
        if (k < kTicks) {
            int half = (x + tickX(k + 1, w)) / 2;
            painter.drawLine(half, kBarHeight, half, kBarHeight + kShortTick - 1);
        }
    }

    // The labels stand right of their ticks; the last one has no room there and stands left of
    // it. Its 16 pixels fit "80" in the narrow fonts; a wider one moves it further left rather
    // than over the tick.
    QFontMetrics metrics(font());
    int baseline = kBarHeight + (kLongTick + metrics.ascent() - metrics.descent()) / 2;
    for (int k = 0; k <= kTicks; ++k) {
        QString label = k == 0 ? m_minuteLabel : QString::number(k * kMinutesPerTick);
        int x = tickX(k, w) + kLabelGap;
        if (k == kTicks)
            x = std::min(w - kLastLabelFromRight, w - 2 - metrics.horizontalAdvance(label));
        painter.drawText(x, baseline, label);
    }
}

}
