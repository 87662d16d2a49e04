#include "core/ini/IniFile.h"
#include "core/strings/Language.h"
#include "ui/layout/CapacityMeter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace zd;

namespace {

// A row through the bar, which runs along the top of the meter above the scale.
constexpr int kBarRow = 4;
// The rows of the scale's labels.
constexpr int kLabelTop = 11;
constexpr int kLabelBottom = 25;

// 0x00BBGGRR values, written out here as red, green, blue.
QColor const kNormal(0x3C, 0x78, 0x32);
QColor const kOver(0xCC, 0xCC, 0x00);

QImage render(ui::CapacityMeter& meter, int width, std::uint64_t seconds)
{
    meter.resize(width, 26);
    meter.setSeconds(seconds);
    return meter.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool inkIn(QImage const& image, QRect area, QColor background)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background.rgb())
                return true;
    return false;
}

// Restores English when the test ends, whatever it set.
struct EnglishAfterwards {
    ~EnglishAfterwards() { core::setActiveLanguage(std::make_shared<core::Language>()); }
};

}

// The bar's ends at 481 pixels: 481 * seconds / 4800 rounded down; from 4441 s on the normal
// colour stops at 481 * 74 / 80 = 444.9 and the rest, up to 80 minutes, is the over colour.
TEST(CapacityMeter, BarColoursEndWhereTheLengthSays)
{
    struct Case {
        std::uint64_t seconds;
        int normalEnd;
        int overEnd;
    };
    Case const cases[] = {
        { 0, 0, 0 },
        { 40 * 60, 240, 240 },
        { 4440, 444, 444 },   // the last second before the colour changes
        { 4441, 444, 445 },
        { 75 * 60, 444, 450 },
        { 90 * 60, 444, 481 }, // past 80 minutes the bar stops at the end
    };
    ui::CapacityMeter meter;
    QColor const background = meter.palette().color(QPalette::Base);
    for (Case const& c : cases) {
        QImage image = render(meter, 481, c.seconds);
        ASSERT_EQ(image.width(), 481);
        for (int x = 0; x < image.width(); ++x) {
            QColor expected = x < c.normalEnd ? kNormal : x < c.overEnd ? kOver : background;
            ASSERT_EQ(image.pixel(x, kBarRow), expected.rgb()) << c.seconds << " s, x = " << x;
        }
    }
}

// The window gives the meter whatever width it has: the "80" label and its tick stay inside,
// and the first label starts at the left edge.
TEST(CapacityMeter, ScaleFitsEveryWidth)
{
    ui::CapacityMeter meter;
    QColor const background = meter.palette().color(QPalette::Base);
    for (int width : { 160, 481, 1200 }) {
        QImage image = render(meter, width, 0);
        EXPECT_FALSE(inkIn(image, QRect(0, 0, width, kBarRow + 1), background)) << width << ": the empty bar shows no ticks";
        EXPECT_TRUE(inkIn(image, QRect(width - 1, 20, 1, 6), background)) << width << ": the last tick";
        EXPECT_TRUE(inkIn(image, QRect(width - 16, kLabelTop, 14, kLabelBottom - kLabelTop), background)) << width << ": \"80\"";
        EXPECT_TRUE(inkIn(image, QRect(2, kLabelTop, 20, kLabelBottom - kLabelTop), background)) << width << ": \"0 min\"";
    }
}

// Only the first label comes from the language: replacing it redraws the first interval and
// nothing else, and English brings the same picture back.
TEST(CapacityMeter, FirstLabelFollowsTheLanguage)
{
    EnglishAfterwards restore;
    ui::CapacityMeter meter;
    QImage english = render(meter, 481, 30 * 60);

    core::setActiveLanguage(std::make_shared<core::Language>(core::IniFile::parse("[STRINGS]\n185=%d Min\n")));
    EXPECT_EQ(render(meter, 481, 30 * 60), english) << "the label is taken only on retranslate()";
    meter.retranslate();
    QImage translated = render(meter, 481, 30 * 60);
    EXPECT_NE(translated.copy(0, 0, 60, 26), english.copy(0, 0, 60, 26));
    EXPECT_EQ(translated.copy(60, 0, 421, 26), english.copy(60, 0, 421, 26));

    core::setActiveLanguage(std::make_shared<core::Language>());
    meter.retranslate();
    EXPECT_EQ(render(meter, 481, 30 * 60), english);
}
