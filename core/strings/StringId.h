/*
 * Defines the numbered id of each built-in text through one X-macro list, ZD_STRING_IDS, which is
 * expanded twice: here into the StringId enumerators and in StringId.cpp into a table of names.
 * Adding a text therefore takes one X(name, number) line; every line but the last must end with a
 * backslash. A repeated name does not compile as an enumerator. The number becomes both the
 * enumerator's value and, through Language, the key a language file uses, so the enum ties the
 * string table to every translation.
 */
#pragma once

#include <span>
#include <string_view>

namespace zd::core {

// The name and number of every text of the string table, in ascending number order. The numbers
// are the keys of the language files, so they never change; the names say what the text says.
// The list builds both the enum and the list of names the table is checked against.
#define ZD_STRING_IDS(X) \
    X(AboutMenuItem, 101)                    \
    X(CannotOpenFile, 104)                   \
    X(CannotAllocMemory, 105)                \
    X(FileReadErrorWhileDecoding, 106)       \
    X(MpegDecoderInitFailed, 108)            \
    X(SpeedSelectionFailed, 109)             \
    X(SessionInfoFailed, 110)                \
    X(CueSheetCreationFailed, 111)           \
    X(CueSheetSettingFailed, 112)            \
    X(LeadOutWriteFailed, 113)               \
    X(LeadInWriteFailed, 114)                \
    X(DataWriteFailedTrySlowerSpeed, 115)    \
    X(WriteParametersFailed, 116)            \
    X(CannotOpenFileLine, 119)               \
    X(FileReadErrorLine, 120)                \
    X(WaveFormatNotSupported, 121)           \
    X(FileFormatNotSupported, 125)           \
    X(StereoFormat, 128)                     \
    X(FileNameSuffix, 131)                   \
    X(CannotCreateFile, 132)                 \
    X(SaveModifiedLayoutQuestion, 133)       \
    X(TocCopiedToClipboard, 135)             \
    X(RecorderDriverInitFailed, 136)         \
    X(CannotOpenVolumeControl, 137)          \
    X(AspiManagerNotSetUp, 138)              \
    X(AspiSendCommandMissing, 139)           \
    X(AspiSupportInfoFailed, 140)            \
    X(CdRomListFailed, 141)                  \
    X(NoCdWriterInMachine, 142)              \
    X(TransportCreationFailed, 143)          \
    X(RecorderDriverCreationFailed, 144)     \
    X(WaveHeaderReadError, 154)              \
    X(NotSupportedWaveFormat, 155)           \
    X(CloseButton, 156)                      \
    X(DiscInformationFailed, 157)            \
    X(InsertBlankDisc, 158)                  \
    X(DriveNotReadyInsertBlankDisc, 160)     \
    X(ExitWhileBusyQuestion, 161)            \
    X(BurnSummary, 164)                      \
    X(FlushingCache, 166)                    \
    X(SendingCueSheet, 167)                  \
    X(PleaseWait, 169)                       \
    X(BurnSucceeded, 172)                    \
    X(SimulationPassed, 173)                 \
    X(LayoutTotals, 175)                     \
    X(DeviceStatus, 176)                     \
    X(NoCdWriterFound, 177)                  \
    X(CommandNeedsCdWriter, 178)             \
    X(StatusBarNotCreated, 179)              \
    X(NewLayoutTitle, 181)                   \
    X(UnknownArtistTitle, 183)               \
    X(UnknownArtistTocLine, 184)             \
    X(Minutes, 185)                          \
    X(VariableBitRateFrames, 186)            \
    X(BitRateFrames, 187)                    \
    X(SampleRateMode, 188)                   \
    X(TitleColumn, 189)                      \
    X(ArtistColumn, 190)                     \
    X(AlbumColumn, 191)                      \
    X(LengthColumn, 192)                     \
    X(NewButton, 193)                        \
    X(OpenButton, 194)                       \
    X(LogButton, 195)                        \
    X(AddButton, 196)                        \
    X(DeleteButton, 197)                     \
    X(MoveUpButton, 198)                     \
    X(MoveDownButton, 199)                   \
    X(PlayButton, 200)                       \
    X(PropertyButton, 201)                   \
    X(BurnNowButton, 202)                    \
    X(PlayMenuItem, 203)                     \
    X(AddFilesMenuItem, 204)                 \
    X(DeleteMenuItem, 205)                   \
    X(ClearSearchResultMenuItem, 206)        \
    X(MoveUpMenuItem, 207)                   \
    X(MoveDownMenuItem, 208)                 \
    X(PropertyMenuItem, 209)                 \
    X(LocationColumn, 210)                   \
    X(DiscSpaceNotEnough, 213)               \
    X(OverBurnQuestion, 214)                 \
    X(ImportNumberColumn, 215)               \
    X(ImportTitleColumn, 216)                \
    X(ImportLengthColumn, 217)               \
    X(TrackNumberTitle, 219)                 \
    X(SelectAtLeastOneTrack, 220)            \
    X(PlainText, 221)                        \
    X(ImportGenreLabel, 222)                 \
    X(ImportArtistLabel, 223)                \
    X(ImportAlbumLabel, 224)                 \
    X(ImportDiscIdLabel, 225)                \
    X(ElapsedTime, 226)                      \
    X(EstimatedTime, 227)                    \
    X(RetrievingCdInformation, 228)          \
    X(ImportTitleWithDisc, 229)              \
    X(ImportTitle, 230)                      \
    X(SocketError, 236)                      \
    X(InitializingSockets, 237)              \
    X(UserCanceled, 238)                     \
    X(ConnectingToCddb, 239)                 \
    X(SocketInitFailed, 240)                 \
    X(SendingQuery, 241)                     \
    X(ReceivingQueryResult, 242)             \
    X(ProcessingQueryResult, 243)            \
    X(SelectedTracksTotals, 245)             \
    X(NoTracksSelected, 246)                 \
    X(MemoryAllocFailed, 247)                \
    X(CannotCreateRipFile, 248)              \
    X(RipFailed, 249)                        \
    X(NotEnoughTempSpace, 250)               \
    X(ImportButton, 251)                     \
    X(NewLayoutTip, 253)                     \
    X(OpenLayoutTip, 254)                    \
    X(SaveLayoutTip, 255)                    \
    X(AddFilesTip, 256)                      \
    X(ImportTracksTip, 257)                  \
    X(DeleteItemsTip, 258)                   \
    X(MoveUpTip, 259)                        \
    X(MoveDownTip, 260)                      \
    X(PlayTip, 261)                          \
    X(PropertiesTip, 262)                    \
    X(BurnTip, 263)                          \
    X(NoItemFoundInsertAudioCd, 264)         \
    X(NoAudioCdFound, 265)                   \
    X(ProgramVersion, 266)                   \
    X(SpecifySearchFolder, 267)              \
    X(MiniPlayerTitle, 280)                  \
    X(NoMp3FileFound, 286)                   \
    X(SelectTracksToBurn, 287)               \
    X(NoMatchFound, 288)                     \
    X(StereoMode, 295)                       \
    X(JointStereoMode, 296)                  \
    X(DualChannelMode, 297)                  \
    X(SingleChannelMode, 298)                \
    X(Reserved, 299)                         \
    X(MpegLayer3, 300)                       \
    X(MpegLayer2, 301)                       \
    X(MpegLayer1, 302)                       \
    X(MpegVersion25, 303)                    \
    X(MpegVersion2, 304)                     \
    X(MpegVersion1, 305)                     \
    X(AutoDetectDriverName, 306)             \
    X(MmcDriverName, 307)                    \
    X(MmcRawDriverName, 308)                 \
    X(SimulationStarted, 309)                \
    X(BurningStarted, 310)                   \
    X(SimulationCompleted, 311)              \
    X(BurningCompleted, 312)                 \
    X(GenericVendor, 313)                    \
    X(SoundFilesFilter, 315)                 \
    X(Mp3FilesFilter, 316)                   \
    X(WaveFilesFilter, 317)                  \
    X(SimulationLabel, 318)                  \
    X(SingleChannelFormat, 325)              \
    X(NoMpegAudioStream, 400)                \
    X(CommandNotAvailable, 401)

// The underlying type is int so that static_cast<int>(id) yields exactly the number written in the
// list, which Language turns into a decimal key. The values have gaps, with nothing between 101
// and 104 or between 325 and 400. An int read from outside may therefore match no enumerator,
// which is why builtinString(int) takes a plain number instead of a cast.
enum class StringId : int {
// Each expansion emits name = number followed by a comma, which enum syntax accepts after the last
// enumerator too. The helper is undefined right after use so it does not leak into files that
// include this header, while ZD_STRING_IDS stays defined for StringId.cpp.
#define ZD_STRING_ID_ENUMERATOR(name, number) name = number,
    // Expands to one enumerator per list entry, in list order; X(CloseButton, 156) becomes
    // CloseButton = 156.
    ZD_STRING_IDS(ZD_STRING_ID_ENUMERATOR)
#undef ZD_STRING_ID_ENUMERATOR
};

// One named string id with its name as written in the source.
struct StringIdName {
    // The enumerator itself; its int value is the language-file key.
    StringId id;
    // Points into a string literal made by the # operator, such as "CloseButton", so it stays
    // valid for the whole program.
    std::string_view name;
};

// Every enumerator of StringId in declaration order.
std::span<StringIdName const> stringIdNames();

}
