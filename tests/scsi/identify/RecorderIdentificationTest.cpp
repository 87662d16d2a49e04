/*
 * Checks the built-in recorder model tables and the two functions built on them.
 * matchRecorderModel maps an INQUIRY product text to the list that names it, plus a CD-TEXT flag.
 * chooseRecorderDriver turns a DriverChoice and a product text into a driver kind. The cases fix
 * the matching rules: trailing whitespace is ignored, but inner blanks, leading blanks and letter
 * case are not. A text found in both the MMC and the raw list counts as MMC.
 */
#include "scsi/identify/RecorderIdentification.h"
#include "scsi/identify/RecorderModelLists.h"

#include <gtest/gtest.h>

#include <set>

using namespace zd;

TEST(RecorderModelLists, HoldEveryDistinctModelInOrder)
{
    // Distinct entries of the three lists, their first and last, and entries whose inner blanks
    // or leading blank matter.
    EXPECT_EQ(scsi::cdTextRecorderList().size(), 437u);
    EXPECT_EQ(scsi::mmcRecorderList().size(), 313u);
    EXPECT_EQ(scsi::rawRecorderList().size(), 235u);
    EXPECT_EQ(scsi::cdTextRecorderList().front(), "CRW1232");
    EXPECT_EQ(scsi::cdTextRecorderList().back(), "NR-7900A");
    EXPECT_EQ(scsi::mmcRecorderList().back(), "CD-R/RW MP7125AP");
    EXPECT_EQ(scsi::rawRecorderList().back(), "IDE2410");
    // Building a set from each list and comparing sizes shows no text appears twice, because a
    // duplicate would shrink the set.
    for (auto list : { scsi::cdTextRecorderList(), scsi::mmcRecorderList(), scsi::rawRecorderList() }) {
        std::set<std::string_view> seen(list.begin(), list.end());
        EXPECT_EQ(seen.size(), list.size()) << "each text once";
    }
}

TEST(RecorderModelLists, MatchingRules)
{
    // One product text, with the list and the CD-TEXT flag the matcher must report for it.
    struct Case {
        char const* product;
        scsi::ModelList list;
        bool cdText;
    };
    Case const cases[] = {
        { "CD-W54E         ", scsi::ModelList::Mmc, true },   // padded INQUIRY text; the CD-TEXT entry wins
        { "CD-W54E\t\r\n", scsi::ModelList::Mmc, true },
        { "CD-W54E CD-W54*", scsi::ModelList::Mmc, true },    // only that exact text
        { "CD-W54E CD-W54", scsi::ModelList::None, false },
        { "CDRW-4420       ", scsi::ModelList::Mmc, false },  // in the MMC and the raw list: MMC first
        { "CDRW-4424", scsi::ModelList::Raw, false },
        { "CD-RW  CRX100E  ", scsi::ModelList::Mmc, true },   // two inner blanks
        { "CD-RW CRX100E", scsi::ModelList::None, false },    // one inner blank is another text
        { "JCD-62R     E1", scsi::ModelList::Raw, false },
        { " CDRW2260+", scsi::ModelList::Raw, false },        // the leading blank is part of the entry
        { "CDRW2260+", scsi::ModelList::None, false },
        { "cd-w54e", scsi::ModelList::None, false },          // case matters
        { "", scsi::ModelList::None, false },
        { "                ", scsi::ModelList::None, false },
        { "Image Recorder  ", scsi::ModelList::None, false },
    };
    // The failing text is printed in quotes so that trailing blanks and control characters show in
    // the output.
    for (auto const& c : cases) {
        auto match = scsi::matchRecorderModel(c.product);
        EXPECT_EQ(match.list, c.list) << '"' << c.product << '"';
        EXPECT_EQ(match.cdText, c.cdText) << '"' << c.product << '"';
    }
}

TEST(RecorderDriverChoice, ExplicitChoiceNeverGivesCdText)
{
    // Under AutoDetect the model lookup decides, so CRW1232, a CD-TEXT entry, gets the MMC driver
    // with CD-TEXT.
    auto automatic = scsi::chooseRecorderDriver(core::DriverChoice::AutoDetect, "CRW1232");
    EXPECT_EQ(automatic.kind, scsi::RecorderDriverKind::Mmc);
    EXPECT_TRUE(automatic.cdTextCapable);

    auto mmc = scsi::chooseRecorderDriver(core::DriverChoice::Mmc, "CRW1232");
    EXPECT_EQ(mmc.kind, scsi::RecorderDriverKind::Mmc);
    EXPECT_FALSE(mmc.cdTextCapable);

    auto raw = scsi::chooseRecorderDriver(core::DriverChoice::MmcRaw, "CRW1232");
    EXPECT_EQ(raw.kind, scsi::RecorderDriverKind::Raw);
    EXPECT_FALSE(raw.cdTextCapable);
    EXPECT_STREQ(raw.name(), "RAW");

    // CELERUS matches only the raw list, so the automatic choice yields the raw driver.
    EXPECT_EQ(scsi::chooseRecorderDriver(core::DriverChoice::AutoDetect, "CELERUS").kind, scsi::RecorderDriverKind::Raw);
    // An empty product matches no list, and the automatic choice then falls back to MMC without
    // CD-TEXT.
    auto unknown = scsi::chooseRecorderDriver(core::DriverChoice::AutoDetect, "");
    EXPECT_EQ(unknown.kind, scsi::RecorderDriverKind::Mmc);
    EXPECT_FALSE(unknown.cdTextCapable);
    EXPECT_EQ(scsi::driverChoiceName(core::DriverChoice::MmcRaw), "SCSI-3 MMC(Raw Mode)");
}
