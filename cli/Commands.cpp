#include "cli/Commands.h"

namespace zd::cli {

// Each command lives in a file of its own named after it.
int runSettings(Args&);
int runProbe(Args&);
int runLayout(Args&);
int runSearch(Args&);
int runDecode(Args&);
int runTone(Args&);
int runBurn(Args&);
int runCddbQuery(Args&);
int runDevices(Args&);
int runToc(Args&);
int runEject(Args&);
int runLoad(Args&);
int runRip(Args&);
int runCddb(Args&);
int runDecodeRaw(Args&);

namespace {

constexpr Command table[] = {
    { "settings", "show the settings file and every effective setting",
        "usage: zudevadud-cli settings [--json]\n"
        "       zudevadud-cli settings set SECTION/KEY VALUE\n"
        "\n"
        "Prints the path of the settings file, then every setting as \"Section/Key = value\",\n"
        "with defaults and clamps applied. 'set' changes one setting and saves the file.\n"
        "  --json   print the same as a JSON object\n",
        runSettings },
    { "probe", "measure audio files as the CD layout shows them",
        "usage: zudevadud-cli probe [--estimate] [--json] FILE...\n"
        "\n"
        "Measures each WAV or MP3 file as a row of the CD layout shows it: title, artist,\n"
        "album, length (mm:ss, whole seconds plus one) and the format text. An MP3 file is\n"
        "measured by walking all of its frames. The exit status is 1 when any file failed.\n"
        "  --estimate  estimate MP3 lengths from the file size, as the folder search does\n"
        "              (shown with a leading \"~\")\n"
        "  --json      print a JSON array with one object per file\n",
        runProbe },
    { "layout", "build a CD layout from files and playlists",
        "usage: zudevadud-cli layout [--toc] [--save OUT.m3u|OUT.pls] [--json] FILE|PLAYLIST...\n"
        "\n"
        "Adds the files (and the files of M3U and PLS playlists) to a CD layout through the\n"
        "add worker, then prints the rows, the totals and the capacity figures. Files that\n"
        "cannot be added are logged on standard error; the exit status is then 1.\n"
        "  --toc    print the table of contents as Copy TOC puts it on the clipboard\n"
        "  --save   write the layout as an M3U or PLS playlist\n"
        "  --json   print the layout as JSON\n",
        runLayout },
    { "search", "find MP3 files in a folder and its subfolders",
        "usage: zudevadud-cli search FOLDER [--text TEXT] [--field all|title|artist] [--list] [--json]\n"
        "\n"
        "Lists every MP3 file above 64000 bytes below FOLDER whose path or tags contain TEXT\n"
        "(all: path, title, artist or album; title or artist: that tag only), with lengths\n"
        "estimated from the file size (shown with \"~\").\n"
        "  --list   list the MP3 files directly inside FOLDER instead (no size limit, no text)\n"
        "  --json   print a JSON array\n",
        runSearch },
    { "decode", "write the CD audio of files as a burn would produce it",
        "usage: zudevadud-cli decode INPUT... -o OUTPUT [--normalize] [--start SECONDS] [--join]\n"
        "\n"
        "Converts WAV and MP3 files to CD audio (44100 Hz, 16-bit, stereo) through the burn\n"
        "feeds and writes it as WAV. With one input -o names the file; with several it names a\n"
        "folder that gets one file per input (inputs of the same name get \" (2)\", \" (3)\", ...),\n"
        "or one file for all with --join. -o - writes the one WAV to standard output.\n"
        "  --normalize  scan the inputs for their peaks and apply the normalization gains\n"
        "  --start      begin SECONDS into each input, as the mini player does (which does not\n"
        "               normalize: the two do not go together)\n",
        runDecode },
    { "burn", "burn files and playlists to an audio CD",
        "usage: zudevadud-cli burn [--device N] [--simulate] [--speed 1|2|4|8|12|max] [--normalize]\n"
        "                          [--cd-text] [--title T --artist A] [--raw] [--yes] FILE|PLAYLIST...\n"
        "\n"
        "Burns the files disc-at-once on the recorder (the writer of the 'recorder' setting, or\n"
        "device N of 'zudevadud-cli devices'). Where no recorder is attached the emulated drive\n"
        "writes the disc as a BIN/CUE image in the ImageDir folder.\n"
        "Simulation, normalization and CD-TEXT are off unless their options are given.\n"
        "  --simulate   a test write: the recorder writes nothing\n"
        "  --speed      writing speed; without it the GENERAL/BurnSpeed setting, an index into\n"
        "               1, 2, 4, 8, 12, max (2 is 4x); the speed used is printed\n"
        "  --normalize  scan the tracks and bring their peaks to the normalization target\n"
        "  --cd-text    write CD-TEXT: the album --title and --artist (without them the settings'\n"
        "               Misc/AlbumTitle and Misc/AlbumArtist), each track's title and artist;\n"
        "               --title or --artist alone also write CD-TEXT\n"
        "  --raw        use the raw-mode driver for this burn\n"
        "  --yes        answer yes to over-burning a layout longer than the disc's standard size\n"
        "Ctrl-C cancels: the recorder stops and no image is left that looks complete.\n",
        runBurn },
    { "tone", "write a sine tone as a WAV file",
        "usage: zudevadud-cli tone -o OUT.wav [--seconds 10] [--hz 440] [--rate 44100] [--channels 2]\n"
        "\n"
        "Writes a sine tone at half of full scale: material for trying a layout or a burn.\n",
        runTone },
    { "decode-raw", "decode an MPEG audio file to raw PCM as the decoder gives it",
        "usage: zudevadud-cli decode-raw FILE -o OUT.pcm [--info]\n"
        "       zudevadud-cli decode-raw FILE --info\n"
        "\n"
        "Finds the frames of an MP3 (or MP2, MP1) file as the decoding jobs do and writes the\n"
        "decoder's output of every frame: 16-bit signed little-endian samples at the stream's\n"
        "own rate with its own channels, nothing resampled. '-o -' writes to standard output.\n"
        "  --info   print layer, version, rate, channels and the number of frames\n",
        runDecodeRaw },
    { "cddb-query", "look a table of contents up on the CDDB server",
        "usage: zudevadud-cli cddb-query --toc \"150 15150 30150 45150\" [--match N] [--query-only]\n"
        "                                [--verbose] [--json]\n"
        "\n"
        "Computes the CDDB disc id and the cache disc id of a table of contents, sends the\n"
        "query to the CDDB server of the settings (section CDDB, proxy included), and reads\n"
        "the entry of the only match, or of match N among several. Prints the ids, the query\n"
        "and read commands, the matches, the artist, the album and the track titles. Nothing\n"
        "is written to the disc information cache. Exit status 3: no match.\n"
        "  --toc         each track's start in frames (LBA + 150), then the lead-out's;\n"
        "                a \"d\" after a number marks a data track\n"
        "  --match N     the match to read when the server finds several (default 1)\n"
        "  --query-only  stop after the query\n"
        "  --verbose     print the exchange's status texts on standard error\n"
        "  --json        print the same as a JSON object\n",
        runCddbQuery },
    { "devices", "list the CD drives and the recorder, and write device.txt",
        "usage: zudevadud-cli devices [--json]\n"
        "\n"
        "Lists every CD device of the machine with its index, name and SCSI address, whether\n"
        "it writes CD-R, how it is reached (a /dev node or the emulated drive), the driver\n"
        "Auto Detect would choose for it and whether that driver may write CD-TEXT. The\n"
        "recorder of the settings is marked with '*'. Writes the list of writers to device.txt.\n"
        "The emulated drive (Misc/ImageRecorder) comes last and plays the image Misc/ImageDisc.\n"
        "  --json   print the same as a JSON object\n",
        runDevices },
    { "toc", "print the table of contents of the disc in a drive",
        "usage: zudevadud-cli toc [--device N] [--json]\n"
        "\n"
        "Reads the table of contents in LBA and in MSF form and prints each track's start,\n"
        "length and type, and the lead-out.\n"
        "  --device N  the device of 'zudevadud-cli devices' (default: the CD reader of the\n"
        "              settings, GENERAL/nCDReader)\n"
        "  --json      print the same as a JSON object\n",
        runToc },
    { "eject", "open the tray of a drive",
        "usage: zudevadud-cli eject [--device N]\n"
        "\n"
        "Sends START STOP UNIT with the eject bit.\n"
        "  --device N  the device of 'zudevadud-cli devices' (default: the recorder)\n",
        runEject },
    { "load", "close the tray of a drive",
        "usage: zudevadud-cli load [--device N]\n"
        "\n"
        "Sends START STOP UNIT with the load bit.\n"
        "  --device N  the device of 'zudevadud-cli devices' (default: the recorder)\n",
        runLoad },
    { "rip", "extract the audio tracks of the disc in a drive into WAV files",
        "usage: zudevadud-cli rip [--device N] [--tracks 1,3-5] [--cddb [--match N] [--cddb-optional]]\n"
        "                         [--out DIR]\n"
        "\n"
        "Reads the table of contents, lists the tracks with their titles (from the disc\n"
        "information cache Cdplayer.ini when Reader/CDPlayerINI is set), and extracts the\n"
        "audio tracks into WAV files in TEMPDIR/DISC#ID/, one per track, named after its title.\n"
        "Each finished file goes through the add worker as it would join the CD layout. Prints\n"
        "the paths of the files written; Ctrl+C stops before the next read and leaves the file\n"
        "being written with a header that declares no audio.\n"
        "  --device N  the device of 'zudevadud-cli devices' (default: GENERAL/nCDReader)\n"
        "  --tracks    the tracks to extract (default: every audio track)\n"
        "  --cddb      name the disc and its tracks from the CDDB server (section CDDB), and\n"
        "              keep the names in the cache\n"
        "  --match N   the match to read when the server finds several (default 1); how many\n"
        "              there were and which one was read is printed\n"
        "  --cddb-optional  when the lookup fails, say so and rip under the default names\n"
        "              (without it a failed lookup stops the rip)\n"
        "  --out DIR   the folder for the DISC# folders (default: Reader/TempDir)\n",
        runRip },
    { "cddb", "look the disc in a drive up on the CDDB server",
        "usage: zudevadud-cli cddb [--device N] [--json]\n"
        "\n"
        "Reads the table of contents of the disc, computes its CDDB disc id and its cache disc\n"
        "id, sends the query to the CDDB server of the settings and prints the query command\n"
        "and the matches. Exit status 3: no match.\n"
        "  --device N  the device of 'zudevadud-cli devices' (default: GENERAL/nCDReader)\n"
        "  --json      print the same as a JSON object\n",
        runCddb },
};

}

std::span<Command const> commands() { return table; }

}
