#include "scsi/identify/RecorderIdentification.h"
#include "scsi/identify/RecorderModelLists.h"

#include <gtest/gtest.h>

#include <set>

using namespace zd;

TEST(RecorderModelLists, HoldEveryDistinctModelInOrder)
{
    // Distinct entries of the three lists, their first and last, and entries whose inner blanks
    // or leading blank matter.
    EXPECT_EQ(cdTextRecorderList().size(), 437u);
    EXPECT_EQ(mmcRecorderList().size(), 313u);
    EXPECT_EQ(rawRecorderList().size(), 235u);
    EXPECT_EQ(cdTextRecorderList().front(), "CRW1232");
    EXPECT_EQ(cdTextRecorderList().back(), "NR-7900A");
    EXPECT_EQ(mmcRecorderList().back(), "CD-R/RW MP7125AP");
    EXPECT_EQ(rawRecorderList().back(), "IDE2410");
    for (auto list : { cdTextRecorderList(), mmcRecorderList(), rawRecorderList() }) {
        std::set<std::string_view> seen(list.begin(), list.end());
        EXPECT_EQ(seen.size(), list.size()) << "each text once";
    }
}

TEST(RecorderModelLists, MatchingRules)
{
    struct Case {
        char const* product;
        ModelList list;
        bool cdText;
    };
    Case const cases[] = {
        { "CD-W54E         ", ModelList::Mmc, true },   // padded INQUIRY text; the CD-TEXT entry wins
        { "CD-W54E\t\r\n", ModelList::Mmc, true },
        { "CD-W54E CD-W54*", ModelList::Mmc, true },    // only that exact text
        { "CD-W54E CD-W54", ModelList::None, false },
        { "CDRW-4420       ", ModelList::Mmc, false },  // in the MMC and the raw list: MMC first
        { "CDRW-4424", ModelList::Raw, false },
        { "CD-RW  CRX100E  ", ModelList::Mmc, true },   // two inner blanks
        { "CD-RW CRX100E", ModelList::None, false },    // one inner blank is another text
        { "JCD-62R     E1", ModelList::Raw, false },
        { " CDRW2260+", ModelList::Raw, false },        // the leading blank is part of the entry
        { "CDRW2260+", ModelList::None, false },
        { "cd-w54e", ModelList::None, false },          // case matters
        { "", ModelList::None, false },
        { "                ", ModelList::None, false },
        { "Image Recorder  ", ModelList::None, false },
    };
    for (auto const& c : cases) {
        auto match = matchRecorderModel(c.product);
        EXPECT_EQ(match.list, c.list) << '"' << c.product << '"';
        EXPECT_EQ(match.cdText, c.cdText) << '"' << c.product << '"';
    }
}

TEST(RecorderDriverChoice, ExplicitChoiceNeverGivesCdText)
{
    auto automatic = chooseRecorderDriver(DriverChoice::AutoDetect, "CRW1232");
    EXPECT_EQ(automatic.kind, RecorderDriverKind::Mmc);
    EXPECT_TRUE(automatic.cdTextCapable);

    auto mmc = chooseRecorderDriver(DriverChoice::Mmc, "CRW1232");
    EXPECT_EQ(mmc.kind, RecorderDriverKind::Mmc);
    EXPECT_FALSE(mmc.cdTextCapable);

    auto raw = chooseRecorderDriver(DriverChoice::MmcRaw, "CRW1232");
    EXPECT_EQ(raw.kind, RecorderDriverKind::Raw);
    EXPECT_FALSE(raw.cdTextCapable);
    EXPECT_STREQ(raw.name(), "RAW");

    EXPECT_EQ(chooseRecorderDriver(DriverChoice::AutoDetect, "CELERUS").kind, RecorderDriverKind::Raw);
    auto unknown = chooseRecorderDriver(DriverChoice::AutoDetect, "");
    EXPECT_EQ(unknown.kind, RecorderDriverKind::Mmc);
    EXPECT_FALSE(unknown.cdTextCapable);
    EXPECT_EQ(driverChoiceName(DriverChoice::MmcRaw), "SCSI-3 MMC(Raw Mode)");
}
