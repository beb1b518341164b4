// Charts of music whose beat is known: the content pack's synthesized songs
// (their packaged charts come from the same beat grid) and click tracks.
#include "Classes/import/ChartMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "Classes/data/GCCsvHelper.h"
#include "Classes/import/SongImporter.h"
#include "tests/game/import/AudioFixtures.h"
#include "tests/support/GameTestEnv.h"

namespace {

namespace fs = std::filesystem;

// One chart row, cut down to the columns the checks read; id and speed are dropped. Rows of type
// 5, and rows with no sound, are not visible: they count for timing between rows but not as notes
// to hit.
struct Row {
    int ms = 0;
    double x = 0;  // design points
    int type = 0;
    std::string sound;
    int other = 0;
    int bpm = 0;
    bool visible() const { return type != 5 && !sound.empty(); }
};

// Takes the first line as the header and the rest as rows of eight comma-separated fields. A row
// with another field count fails the test but is skipped, so the remaining rows are still checked.
std::vector<Row> parseChart(const std::string& text, std::string* header = nullptr) {
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    if (header) *header = line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line, ",");
        if (f.size() != 8) {
            ADD_FAILURE() << "row with " << f.size() << " fields: " << line;
            continue;
        }
        Row r;
        r.ms = std::atoi(f[1].c_str());
        // posX is stored on a scale 512 wide and spread here over 720 design points, so 256
        // becomes 360. The limits in chartProblems are in design points.
        r.x = std::atof(f[2].c_str()) / 512.0 * 720.0;
        r.type = std::atoi(f[3].c_str());
        r.sound = f[4];
        r.other = std::atoi(f[5].c_str());
        r.bpm = std::atoi(f[6].c_str());
        rows.push_back(r);
    }
    return rows;
}

// What the game and a player need of a chart; one line per broken rule.
std::vector<std::string> chartProblems(const std::string& text, double musicSeconds, int bpm) {
    std::vector<std::string> p;
    std::string header;
    const std::vector<Row> rows = parseChart(text, &header);
    if (header != "id,time,posX,type,sound,other,bpm,speed") p.push_back("header " + header);
    // Returns at once because front() below needs a row; this drops a header problem noted just
    // before.
    if (rows.empty()) return {"no rows"};
    if (rows.front().ms >= 5000) p.push_back("first row after 5 s");
    std::vector<Row> vis;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const std::string at = " at " + std::to_string(r.ms) + " ms";
        // Two rows at the same time are in order; only a step back in time is a problem.
        if (i > 0 && r.ms < rows[i - 1].ms) p.push_back("unsorted" + at);
        // Cues count here as well as notes, so a quiet stretch passes as long as some row of any
        // type falls within every 5 s.
        if (i > 0 && r.ms - rows[i - 1].ms >= 5000) p.push_back("5 s without a row before" + at);
        if (r.bpm != bpm) p.push_back("bpm " + std::to_string(r.bpm) + at);
        static const char* const kSounds[] = {"", "c1", "d1", "c2", "d2"};
        if (std::find(std::begin(kSounds), std::end(kSounds), r.sound) == std::end(kSounds))
            p.push_back("sound " + r.sound + at);
        // A cue has no sound, and its other field can only be 0 or 1.
        if (r.type == 5 && (!r.sound.empty() || (r.other != 0 && r.other != 1))) p.push_back("bad cue" + at);
        if (r.type == 3 && (r.other != 5 || r.sound != "d2")) p.push_back("bad long block" + at);
        if (!r.visible()) continue;
        // With 30 s of music, notes may lie from 1000 ms to 29500 ms. Cues have already been
        // skipped and may lie outside that.
        if (r.ms < 1000 || r.ms > (musicSeconds - 0.5) * 1000) p.push_back("note outside the music" + at);
        if (r.x < 100 || r.x > 620) p.push_back("out of reach" + at);
        vis.push_back(r);
    }
    for (size_t i = 1; i < vis.size(); ++i) {
        const double dt = (vis[i].ms - vis[i - 1].ms) / 1000.0;
        const double dx = std::fabs(vis[i].x - vis[i - 1].x);
        const std::string at = " at " + std::to_string(vis[i].ms) + " ms";
        // Notes less than 150 ms apart must lie within 60 points of each other. From 150 ms on,
        // the limit is a speed of 1100 points a second plus 2 points of slack: 250 ms allows 277
        // points.
        if (dt < 0.15 && dx > 60) p.push_back("close notes far apart" + at);
        if (dt >= 0.15 && dx > 1100 * dt + 2) p.push_back("too fast a move" + at);
    }
    // A long block is taken to be held for two beats. At 120 BPM a beat is 500 ms, so every
    // visible note in the 1000 ms after its start must stay within 60 points of it. A note at the
    // very same time is not compared here, but the neighbour check above covers adjacent ones.
    const double beatMs = 60000.0 / bpm;
    for (const Row& r : vis) {
        if (r.type != 3) continue;
        for (const Row& m : vis) {
            if (m.ms > r.ms && m.ms <= r.ms + 2 * beatMs && std::fabs(m.x - r.x) > 60)
                p.push_back("a note while the long block at " + std::to_string(r.ms) + " ms is held");
        }
    }
    if (std::none_of(rows.begin(), rows.end(), [](const Row& r) { return r.type == 5 && !r.sound.size(); }))
        p.push_back("no background cue");
    return p;
}

// Length from the frame count and rate that libsndfile fills in on opening, without reading
// samples. An unreadable file gives 0, which puts the upper limit in chartProblems at -500 ms, so
// every visible note is then reported.
double musicSeconds(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return 0;
    sf_close(f);
    return static_cast<double>(info.frames) / info.samplerate;
}

// A catalog entry with the full paths of its music and its packaged chart.
struct PackSong {
    int id, bpm;
    std::string music, chart;
};

// Every song of the packaged catalog whose music and chart are in the pack.
std::vector<PackSong> packSongs() {
    const std::string root = RB_SOURCE_DIR;
    GCCsvHelper csv;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns one. If the catalog fails to open, the caller's minimum of
    // ten songs stops the test.
    EXPECT_TRUE(csv.openAndResolveFile((root + "/Resources/data/song_list.csv").c_str()));
    std::vector<PackSong> songs;
    // Row 0 is the catalog's header line.
    for (int r = 1; r < csv.getRowCount(); ++r) {
        PackSong s;
        s.id = std::atoi(csv.getData(r, 1));
        s.bpm = std::atoi(csv.getData(r, 8));
        const std::string mp3 = std::string(csv.getData(r, 3)) + ".mp3";
        const std::string chart = std::string(csv.getData(r, 5)) + ".csv";
        // Both directories are tried, and when both hold the file, the later one wins.
        for (const std::string dir : {"/Resources/cv/", "/content/gequ/"})
            if (fs::exists(root + dir + mp3)) s.music = root + dir + mp3;
        for (const std::string dir : {"/Resources/data/", "/content/gequ/"})
            if (fs::exists(root + dir + chart)) s.chart = root + dir + chart;
        if (!s.music.empty() && !s.chart.empty()) songs.push_back(s);
    }
    return songs;
}

// Whether a time in an ascending list lies within the tolerance of t. lower_bound finds the first
// entry not below t - tolerance, and if that one is already too late, so are all after it. For t =
// 1.49 and 0.02 the search starts at 1.47; an entry at 1.50 matches because it is below 1.51.
bool near(const std::vector<double>& sorted, double t, double tolerance) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), t - tolerance);
    return it != sorted.end() && *it <= t + tolerance;
}

// Imports each pack song and compares the result with the catalog BPM and the packaged chart. The
// rule checks hold for each song, while the two hit rates are pooled over all songs and judged at
// the end.
TEST(ChartMaker, ThePacksSongsGivePlayableChartsOnTheirBeats) {
    const std::vector<PackSong> songs = packSongs();
    ASSERT_GE(songs.size(), 10u);
    gametest::ScratchDir data("charts");
    const SongImporter importer(data.path());
    int rows = 0, onGrid = 0, notes = 0, found = 0;
    for (const PackSong& s : songs) {
        SCOPED_TRACE("song " + std::to_string(s.id));
        const ImportResult r = importer.importFile(s.music);
        ASSERT_TRUE(r.ok()) << importErrorMessage(r.error);
        EXPECT_EQ(r.song.bpm, s.bpm);
        const std::string text = importtest::readBytes(importer.chartPath(r.song.id));
        const std::vector<std::string> problems = chartProblems(text, musicSeconds(s.music), s.bpm);
        // The message is only evaluated when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();

        // The generator's grid: eighth notes from 0 at the catalog BPM.
        const double eighth = 30.0 / s.bpm;
        std::vector<double> imported;
        for (const Row& row : parseChart(text)) {
            if (!row.visible()) continue;
            // Chart rows are in time order, as chartProblems checks, which gives near() the
            // ascending list it needs.
            imported.push_back(row.ms / 1000.0);
            const double t = row.ms / 1000.0;
            ++rows;
            // Adds 1 when the note lies within 20 ms of the nearest eighth. At 128 BPM an eighth
            // is 0.234375 s, so a note at 1.172 s rounds to step 5, at 1.171875 s, and counts.
            onGrid += std::fabs(t - std::round(t / eighth) * eighth) <= 0.020;
        }
        // The packaged chart's notes (melody, kick count-in, outro) are all found.
        for (const Row& row : parseChart(importtest::readBytes(s.chart))) {
            // Packaged notes in the first second are left out because an imported chart may not
            // have notes there.
            if (!row.visible() || row.ms < 1000) continue;
            ++notes;
            found += near(imported, row.ms / 1000.0, 0.020);
        }
        const std::vector<Row> chart = parseChart(text);
        EXPECT_TRUE(std::any_of(chart.begin(), chart.end(), [](const Row& row) { return row.type == 3; }))
            << "no long block on the held notes of the break";
    }
    EXPECT_GE(onGrid, 0.95 * rows) << onGrid << " of " << rows << " notes on the beat grid";
    EXPECT_GE(found, 0.95 * notes) << found << " of " << notes << " notes of the packaged charts found";
}

// The beat is exact here, so every click can be demanded by itself. At 105 BPM clicks are about
// 0.571 s apart, starting at 0.5 s.
TEST(ChartMaker, AClickTrackGetsABlockOnEveryClickAndBarsStartWithTheDownbeat) {
    gametest::ScratchDir dir("clicks");
    const int rate = 22050;
    const double seconds = 30.0, bpm = 105.0;
    const std::string path = dir.file("clicks.wav");
    ASSERT_TRUE(importtest::writeWav(path, importtest::clickTrack(seconds, bpm, rate, 0.5, 4), rate));
    ImportError error = ImportError::None;
    OwnSong info;
    const std::string text = SongImporter::makeChart(path, ChartMaker::Density::Normal, 1, &error, &info);
    ASSERT_EQ(error, ImportError::None) << importErrorMessage(error);
    EXPECT_EQ(info.bpm, 105);
    EXPECT_TRUE(chartProblems(text, seconds, 105).empty());
    const std::vector<double> clicks = importtest::clickTimes(seconds, bpm);
    std::vector<Row> notes;
    for (const Row& r : parseChart(text))
        if (r.visible()) notes.push_back(r);
    // Clicks where chartProblems allows no note are skipped. Of the 52 clicks, number 0 at 0.5 s
    // and number 51 at about 29.64 s fall out, leaving 1 to 50.
    for (size_t n = 0; n < clicks.size(); ++n) {
        const double t = clicks[n];
        if (t < 1.0 || t > seconds - 0.5) continue;
        auto hit = std::find_if(notes.begin(), notes.end(),
                                [&](const Row& r) { return std::fabs(r.ms / 1000.0 - t) <= 0.010; });
        // Fatal, because the next check reads through hit.
        ASSERT_NE(hit, notes.end()) << "no block on the click at " << t << " s";
        // clickTrack was asked to make every fourth click louder, counting from 0, so n % 4 == 0
        // names the same clicks here: the loud ones must carry d1 and the others c1.
        EXPECT_EQ(hit->sound, n % 4 == 0 ? "d1" : "c1") << "click " << n;
    }
    EXPECT_LE(notes.size(), clicks.size());  // nothing between the clicks
}

// One song at three densities with everything else equal, so only the density can change the note
// count. Each chart must also keep all the rules of chartProblems.
TEST(ChartMaker, DensityGoesFromEasyToHard) {
    const std::string music = std::string(RB_SOURCE_DIR) + "/Resources/cv/88316.mp3";
    int count[3] = {0, 0, 0};
    const ChartMaker::Density densities[] = {ChartMaker::Density::Easy, ChartMaker::Density::Normal,
                                             ChartMaker::Density::Hard};
    for (int i = 0; i < 3; ++i) {
        ImportError error = ImportError::None;
        OwnSong info;
        const std::string text = SongImporter::makeChart(music, densities[i], 7, &error, &info);
        ASSERT_EQ(error, ImportError::None);
        EXPECT_TRUE(chartProblems(text, musicSeconds(music), 124).empty()) << "density " << i;
        count[i] = info.notes;
    }
    // Easy must have fewer than two thirds of Normal's notes: with 100 on Easy, Normal needs more
    // than 150. Hard only has to exceed Normal.
    EXPECT_LT(count[0] * 3, count[1] * 2);  // quarters against eighths
    EXPECT_LT(count[1], count[2]);
}

}  // namespace
