/*
 * Checks the protocol between the UtilFilter host, its filter and the caller's callback. A
 * scripted filter logs the commands, strips and outputs it gets, and a recorder logs the events,
 * so each test compares complete sequences. A processing pass runs as 8 (prepare), 9 (begin), 10
 * per strip and 11 (end), and an analysis pass as 2, 3 per strip, 4 after the last strip and 5.
 * Runs are driven by Execute, by ExecuteStreaming, which asks the callback for source lines, or by
 * the push calls that hand over strips one at a time. The registry and the progress reports are
 * tested with the registered filters.
 */
#include "FilterTestSupport.h"

#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace filtertest;

namespace {

// Host protocol tests run the scripted filter: every command it gets is logged.
class HostProtocol : public ::testing::Test {
 protected:
  // The scripted filter finds its script through this static pointer, which must be set before a
  // host is built because construction already sends a command.
  void SetUp() override { ScriptedFilter::s_script = &script; }
  void TearDown() override {
    // Destroying the host sends the terminate command, which is logged through s_script. The host
    // must therefore go before the pointer is cleared.
    m_host.reset();
    ScriptedFilter::s_script = nullptr;
  }
  // A fresh host (the previous one is destroyed first) with the command log cleared.
  UtilFilter* Make(unsigned flags, UCImageDesc* dst = nullptr) {
    // Destroyed before entry is overwritten and before the new host exists, so the commands of two
    // hosts never mix in the log.
    m_host.reset();
    entry = ScriptedEntry(flags);
    UCImageDesc src = image.Desc();
    m_host = std::make_unique<UtilFilter>(&src, dst, entry, 0, nullptr);
    m_host->SetUserData(&recorder);
    // Drops the old host's terminate and the new host's attach, so tests see just the commands of
    // their own calls.
    script.commands.clear();
    return m_host.get();
  }
  // As the first member it would be destroyed last, after the script and the recorder; TearDown
  // releases it earlier.
  std::unique_ptr<UtilFilter> m_host;
  Script script;
  Recorder recorder;
  UCFilterEntry entry{};
  Image image{3, 10, UCPF_GRAY8, 7};
};

// The other two sets are this one plus a bit: 0x80 adds the analysis pass, and 0x20 takes away
// banding.
constexpr unsigned kBanding = 0x00207;        // can band, writes no bands itself
constexpr unsigned kAnalysing = 0x00287;
constexpr unsigned kWhole = 0x00227;          // cannot band, writes bands itself

}  // namespace

TEST(FilterRegistry, UnknownIdsAndMissingFiltersGiveNoFilter) {
  Image image(2, 2, UCPF_GRAY8);
  UCImageDesc src = image.Desc();
  // Valid ids run from 0 to 18, so 19 is the first one past the end.
  for (int id : {19, -1, 1000}) {
    auto host = std::make_unique<UtilFilter>(&src, nullptr, id, 0, nullptr);
    EXPECT_EQ(host->GetLastError(), UCR_NO_FILTER) << id;
    // The construction error stays with the host: Execute returns it again and leaves it as the
    // last error.
    EXPECT_EQ(host->Execute(nullptr, UCM_PROCESS, 0), UCR_NO_FILTER);
    EXPECT_EQ(host->GetLastError(), UCR_NO_FILTER);
    host.reset();  // destroying a host without filter is safe
  }
}

TEST(FilterRegistry, RowsKeepTheirFlags) {
  const unsigned flags[19] = {0x20207, 0x20207, 0x00127, 0x40322, 0x40322, 0x00185, 0x40322,
                              0x00305, 0x00305, 0x40022, 0x80707, 0x90581, 0x80707, 0x80707,
                              0x00305, 0x00305, 0x10303, 0x90707, 0x10303};
  for (int id = 0; id < 19; ++id) {
    EXPECT_EQ(GetFilterFlags(id), flags[id]) << id;
    EXPECT_EQ(FindFilterEntry(id)->id, id);
  }
  // An unknown id has no flags, no entry and no filter; none of the lookups needs a range check by
  // its caller.
  EXPECT_EQ(GetFilterFlags(19), 0u);
  EXPECT_EQ(FindFilterEntry(-1), nullptr);
  EXPECT_EQ(CreateFilterById(19, nullptr), nullptr);
  EXPECT_STREQ(FindFilterEntry(13)->name, "SGAUSS");
}

TEST_F(HostProtocol, ConstructionAttachesAndDestructionTerminates) {
  entry = ScriptedEntry(kBanding);
  UCImageDesc src = image.Desc();
  {
    UtilFilter host(&src, nullptr, entry, 0, nullptr);
    EXPECT_EQ(host.GetLastError(), 0);
    EXPECT_EQ(script.commands, std::vector<int>({UCC_ATTACH}));
  }
  EXPECT_EQ(script.commands, std::vector<int>({UCC_ATTACH, UCC_TERMINATE}));
}

TEST_F(HostProtocol, WholeRunSendsPrepareBeginStripEndAndTwoEvents) {
  UtilFilter* host = Make(kBanding);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_BOTH, 0), 0);
  EXPECT_EQ(script.commands, std::vector<int>({8, 9, 10, 11}));
  EXPECT_EQ(recorder.events, std::vector<int>({UCFE_PROCESS_START, UCFE_PROCESS_END}));
  ASSERT_EQ(script.strips.size(), 1u);
  // With 0 band lines the whole image arrives as a single strip.
  EXPECT_EQ(script.strips[0].height, 10);
  EXPECT_EQ(script.strips[0].totalLines, 10);
  EXPECT_EQ(script.strips[0].stripFlag, 0);
  // Without a destination the filter writes into the source.
  EXPECT_EQ(script.outputs[0].pixels, nullptr);
}

TEST_F(HostProtocol, FailuresOfTheWholeRunCloseThePass) {
  struct Case {
    int failing;
    int refuseEvent;
    std::vector<int> commands;
    std::vector<int> events;
    int result;
  };
  // Command 11 follows even when prepare fails or the start is refused, so a filter can release in
  // it what it set up. A failing prepare sends no events, because the start event comes after it.
  // A failing end command leaves out the end event. Filter failures return the filter's own code,
  // here 2102, while a refused event gives UCR_REFUSED.
  const Case cases[] = {
      {UCC_PREPARE, 0, {8, 11}, {}, 2102},
      {0, UCFE_PROCESS_START, {8, 11}, {2, 3}, UCR_REFUSED},
      {UCC_BEGIN_PROCESS, 0, {8, 9, 11}, {2, 3}, 2102},
      {UCC_PROCESS_STRIP, 0, {8, 9, 10, 11}, {2, 3}, 2102},
      {UCC_END_PROCESS, 0, {8, 9, 10, 11}, {2}, 2102},
  };
  for (const Case& c : cases) {
    // The previous host is still alive here, so its terminate command lands in this new script;
    // Make clears the log afterwards.
    script = Script();
    recorder = Recorder();
    if (c.failing) script.results[c.failing] = 2102;
    const int refuse = c.refuseEvent;
    // An answer of 0 lets the run go on; 1 refuses the event.
    recorder.answer = [refuse](int event, UtilFilter*) { return event == refuse ? 1 : 0; };
    UtilFilter* host = Make(kBanding);
    EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS, 0), c.result);
    EXPECT_EQ(host->GetLastError(), c.result);
    EXPECT_EQ(script.commands, c.commands) << c.failing;
    EXPECT_EQ(recorder.events, c.events) << c.failing;
  }
}

TEST_F(HostProtocol, AnalysisPassAndItsFailures) {
  UtilFilter* host = Make(kAnalysing);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_BOTH, 0), 0);
  // The analysis pass is closed with 5 before processing starts with 8, and the events show the
  // same order.
  EXPECT_EQ(script.commands, std::vector<int>({2, 3, 4, 5, 8, 9, 10, 11}));
  EXPECT_EQ(recorder.events, std::vector<int>({4, 5, 2, 3}));

  // A failing analysis strip ends the run with 2007, not with the filter's code.
  script = Script();
  recorder = Recorder();
  script.results[UCC_ANALYZE_STRIP] = 2103;
  host = Make(kAnalysing);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_BOTH, 0), UCR_REFUSED);
  // Command 4 is left out after a failing strip, but 5 still closes the pass, and processing is
  // not started.
  EXPECT_EQ(script.commands, std::vector<int>({2, 3, 5}));
  EXPECT_EQ(recorder.events, std::vector<int>({4, 5}));

  // Refused analysis start.
  script = Script();
  recorder = Recorder();
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_ANALYSIS_START; };
  host = Make(kAnalysing);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_ANALYZE, 0), UCR_REFUSED);
  // The filter gets command 2 before the start event, so a refusal there must still be closed with
  // 5.
  EXPECT_EQ(script.commands, std::vector<int>({2, 5}));
}

TEST_F(HostProtocol, ExecuteChecksItsArguments) {
  UtilFilter* host = Make(kBanding);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 0), UCR_BAD_ARGUMENT);
  EXPECT_EQ(host->Execute(nullptr, UCM_PROCESS | UCM_BAND_OUTPUT, 4), UCR_BAD_ARGUMENT);
  EXPECT_EQ(host->Execute(Recorder::Callback, 0, 0), UCR_BAD_ARGUMENT);
  EXPECT_EQ(host->Execute(Recorder::Callback, 4, 0), UCR_BAD_ARGUMENT);
  EXPECT_EQ(host->GetLastError(), UCR_BAD_ARGUMENT);
  // Analysis asked of a filter without one: 2003, and the last error stays as it was.
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_ANALYZE, 0), UCR_NO_ANALYSIS);
  EXPECT_EQ(host->GetLastError(), UCR_BAD_ARGUMENT);

  // A filter that cannot band refuses band lines without band output.
  host = Make(kWhole);
  // Band lines without band output would cut the work into strips, which this filter cannot take;
  // band output is open to it, as a later test shows.
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS, 5), UCR_CANNOT_BAND);
  // A filter that needs a destination.
  host = Make(0x40207);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS, 0), UCR_NO_DESTINATION);
  // Neither banding nor writing bands: no band output.
  host = Make(0x20227);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 2), UCR_UNSUPPORTED);
  // The arguments are refused before the filter hears of the run.
  EXPECT_TRUE(script.commands.empty());
}

TEST_F(HostProtocol, FormatOutsideTheMaskIsRefusedBeforePrepare) {
  // The image is 8-bit gray, so a mask with just RGB24 excludes it.
  script.formatMask = UCPF_RGB24;
  UtilFilter* host = Make(kBanding);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS, 0), UCR_FORMAT_NOT_ACCEPTED);
  EXPECT_TRUE(script.commands.empty());
  EXPECT_EQ(host->ExecuteStreaming(Recorder::Callback, UCM_PROCESS, 2), UCR_FORMAT_NOT_ACCEPTED);
  int overlap = 0;
  // The check is made on each of the three ways into a run: Execute, ExecuteStreaming and the push
  // call.
  EXPECT_EQ(host->BeginProcess(&overlap, nullptr), UCR_FORMAT_NOT_ACCEPTED);
  EXPECT_TRUE(script.commands.empty());
}

TEST_F(HostProtocol, BandOutputWithoutDestinationAsksForOne) {
  // Room for one band: 4 lines of 3 one-byte pixels.
  std::vector<std::uint8_t> band(3 * 4);
  recorder.answer = [&band](int event, UtilFilter* host) {
    // The callback supplies the buffer by writing its address into the host's working destination.
    if (event == UCFE_NEED_DESTINATION) host->GetWorkingDestination()->pixels = band.data();
    return 0;
  };
  UtilFilter* host = Make(kBanding);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 4), 0);
  EXPECT_EQ(recorder.events.front(), UCFE_NEED_DESTINATION);
  // Bands of 4, 4 and 2 lines over the source; the band buffer is reused for each.
  ASSERT_EQ(script.strips.size(), 3u);
  const int firstLines[] = {0, 4, 8}, heights[] = {4, 4, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(script.strips[i].stripFirstLine, firstLines[i]);
    EXPECT_EQ(script.strips[i].height, heights[i]);
    // The source pointer moves down the image with each band while the output pointer stays at the
    // start of the buffer.
    EXPECT_EQ(script.strips[i].pixels, image.Row(firstLines[i]));
    EXPECT_EQ(script.outputs[i].pixels, band.data());
    EXPECT_EQ(script.outputs[i].height, heights[i]);
  }
  EXPECT_EQ(recorder.Count(UCFE_OUTPUT_READY), 3);

  // Refusing event 6 ends the run with 2007; no destination pixels with 2010.
  script = Script();
  recorder = Recorder();
  recorder.answer = [](int event, UtilFilter*) { return event == UCFE_NEED_DESTINATION; };
  host = Make(kBanding);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 4), UCR_REFUSED);
  // Now the event is accepted but no buffer is supplied, which is a different error from refusing
  // it.
  recorder.answer = nullptr;
  host = Make(kBanding);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 4), UCR_NO_DESTINATION);
}

TEST_F(HostProtocol, BandOutputChecksTheBandBuffer) {
  Image small(3, 3, UCPF_GRAY8);
  UCImageDesc dst = small.Desc();
  UtilFilter* host = Make(kBanding, &dst);
  // The buffer has 3 lines and the band needs 4.
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 4),
            UCR_DESTINATION_TOO_SMALL);
  dst.pixels = nullptr;
  host = Make(kBanding, &dst);
  // Two lines would fit the descriptor, so it is the missing pixels that are refused.
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 2), UCR_BAD_ARGUMENT);
}

TEST_F(HostProtocol, BandOfMoreLinesThanTheImageIsOneBand) {
  image = Image(3, 4, UCPF_GRAY8);
  Image band(3, 10, UCPF_GRAY8);
  UCImageDesc dst = band.Desc();
  UtilFilter* host = Make(kBanding, &dst);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 10), 0);
  ASSERT_EQ(recorder.destinations.size(), 1u);
  // The band is cut to the 4 lines that exist, although both the request and the buffer allow 10.
  EXPECT_EQ(recorder.destinations[0].height, 4);
}

TEST_F(HostProtocol, OverlapPiecesCoverTheImageAndTheLinesReadAhead) {
  script.overlap = 2;
  Image band(3, 4, UCPF_GRAY8);
  UCImageDesc dst = band.Desc();
  UtilFilter* host = Make(kBanding, &dst);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 4), 0);
  // Command 7 comes between prepare and begin; it is absent from the runs without overlap.
  EXPECT_EQ(script.commands, std::vector<int>({8, 7, 9, 10, 10, 10, 11}));
  // Pieces of 6, 4 and 0 source lines for bands of 4, 4 and 2 output lines.
  ASSERT_EQ(script.strips.size(), 3u);
  // The first piece holds the band plus the 2 lines read ahead, 4 + 2 = 6. The second takes the
  // remaining 4 lines. The third brings no source at all, yet the filter must still write the last
  // 2 output lines from what it has kept.
  const int pieces[] = {6, 4, 0}, firsts[] = {0, 6, 10}, bands[] = {4, 4, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(script.strips[i].height, pieces[i]) << i;
    EXPECT_EQ(script.strips[i].stripFirstLine, firsts[i]) << i;
    EXPECT_EQ(script.outputs[i].height, bands[i]) << i;
  }
  // A short image is handed over whole as the first piece.
  script = Script();
  // The first piece would be 4 + 8 = 12 lines, more than the 10 there are.
  script.overlap = 8;
  host = Make(kBanding, &dst);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 4), 0);
  EXPECT_EQ(script.strips[0].height, 10);
}

TEST_F(HostProtocol, BandsWithoutBandOutputProcessEveryLine) {
  Image out(3, 10, UCPF_GRAY8);
  UCImageDesc dst = out.Desc();
  UtilFilter* host = Make(kBanding, &dst);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS, 4), 0);
  ASSERT_EQ(script.strips.size(), 3u);
  const int firsts[] = {0, 4, 8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(script.strips[i].pixels, image.Row(firsts[i]));
    // Here the destination is a full image, so its pointer moves down with the source instead of
    // returning to the start of a buffer.
    EXPECT_EQ(script.outputs[i].pixels, out.Row(firsts[i]));
    EXPECT_EQ(script.outputs[i].stripFirstLine, firsts[i]);
  }
  // A destination shorter than the image is refused before anything is written.
  Image shorter(3, 9, UCPF_GRAY8);
  dst = shorter.Desc();
  host = Make(kBanding, &dst);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS, 4), UCR_BAD_ARGUMENT);
}

TEST_F(HostProtocol, NonBandingFilterWritesItsBandsAgainstTheOutputHeight) {
  Image band(3, 4, UCPF_GRAY8);
  UCImageDesc dst = band.Desc();
  // The output height may differ from the source: 10 source lines, 7 output lines. The bands are
  // counted against the 7.
  dst.totalLines = 7;  // the full output height
  script.pullBands = true;
  UtilFilter* host = Make(kWhole, &dst);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, 3), 0);
  // A single strip command covers the run; the filter asks for its output bands while handling it.
  EXPECT_EQ(script.commands, std::vector<int>({8, 9, 10, 11}));
  ASSERT_EQ(script.outputs.size(), 1u);
  EXPECT_EQ(script.outputs[0].height, 7);
  // 7 output lines in bands of 3: the last band of 1 line is delivered too.
  EXPECT_EQ(script.bands, std::vector<int>({3, 3, 1}));
  ASSERT_EQ(recorder.destinations.size(), 3u);
  EXPECT_EQ(recorder.destinations[2].height, 1);
  // The last band again starts at the beginning of the buffer.
  EXPECT_EQ(recorder.destinations[2].pixels, band.bytes.data());
}

TEST_F(HostProtocol, NextOutputBandWithoutBandOutputSetsNoLimit) {
  UtilFilter* host = Make(kWhole);
  std::uint8_t marker = 0;
  std::uint8_t* p = &marker;
  EXPECT_EQ(host->NextOutputBand(&p), UC_NO_BAND_LIMIT);
  // The pointer is left alone, so a filter can call this in its loop without knowing whether band
  // output is on.
  EXPECT_EQ(p, &marker);
}

TEST_F(HostProtocol, StripFedRunAsksForEveryPiece) {
  Image band(3, 4, UCPF_GRAY8);
  UCImageDesc dst = band.Desc();
  std::vector<int> asked;
  recorder.answer = [&](int event, UtilFilter* host) {
    if (event == UCFE_NEED_SOURCE) {
      // The working source already says which lines are wanted; the callback has to supply the
      // pixels for stripFirstLine.
      UCImageDesc* ws = host->GetWorkingSource();
      asked.push_back(ws->stripFirstLine);
      ws->pixels = image.Row(ws->stripFirstLine);
    }
    return 0;
  };
  UtilFilter* host = Make(kBanding, &dst);
  EXPECT_EQ(host->ExecuteStreaming(Recorder::Callback, UCM_PROCESS, 4), 0);
  EXPECT_EQ(asked, std::vector<int>({0, 4, 8}));
  EXPECT_EQ(script.commands, std::vector<int>({8, 9, 10, 10, 10, 11}));
  EXPECT_EQ(recorder.Count(UCFE_OUTPUT_READY), 3);

  EXPECT_EQ(host->ExecuteStreaming(nullptr, UCM_PROCESS, 4), UCR_BAD_ARGUMENT);
  EXPECT_EQ(host->ExecuteStreaming(Recorder::Callback, UCM_PROCESS, -1), UCR_BAD_ARGUMENT);
  EXPECT_EQ(host->ExecuteStreaming(Recorder::Callback, UCM_PROCESS, 0), UCR_BAD_ARGUMENT);
  host = Make(kWhole, &dst);
  EXPECT_EQ(host->ExecuteStreaming(Recorder::Callback, UCM_PROCESS, 4), UCR_CANNOT_BAND);
  // The refusal is returned but not stored as the last error.
  EXPECT_EQ(host->GetLastError(), 0);
}

TEST_F(HostProtocol, StripFedAnalysis) {
  Image band(3, 4, UCPF_GRAY8);
  UCImageDesc dst = band.Desc();
  UtilFilter* host = Make(kAnalysing, &dst);
  EXPECT_EQ(host->ExecuteStreaming(Recorder::Callback, UCM_ANALYZE, 4), 0);
  // Ten lines in pieces of 4 make three strips, and command 4 follows the last of them.
  EXPECT_EQ(script.commands, std::vector<int>({2, 3, 3, 3, 4, 5}));
  // Event 16 asks for source lines and comes once before each strip.
  EXPECT_EQ(recorder.events, std::vector<int>({4, 16, 16, 16, 5}));
}

TEST_F(HostProtocol, PushInterfaceChecksTheFirstStrip) {
  // Set before Make, which takes the descriptor of the current image.
  image = Image(3, 100, UCPF_GRAY8);
  script.overlap = 4;
  UtilFilter* host = Make(kBanding);
  int overlap = 0, left = 0;
  ASSERT_EQ(host->BeginProcess(&overlap, &left), 0);
  EXPECT_EQ(overlap, 4);
  EXPECT_EQ(left, 100);
  Image in(3, 30, UCPF_GRAY8), out(3, 10, UCPF_GRAY8);
  UCImageDesc s = in.Desc(), d = out.Desc();
  // The first strip must hold the output band plus the overlap, 10 + 4 = 14 lines, so 30 is
  // refused and 14 is accepted.
  EXPECT_EQ(host->ProcessStrip(&s, &d, &left), UCR_BAD_FIRST_STRIP);
  s.height = 14;
  EXPECT_EQ(host->ProcessStrip(&s, &d, &left), 0);
  // The refused strip was not counted: 100 - 14 = 86.
  EXPECT_EQ(left, 86);
  // The refused strip did not reach the filter either; the one command 10 belongs to the accepted
  // strip.
  EXPECT_EQ(script.commands, std::vector<int>({8, 7, 9, 10}));
  s.height = 0;
  EXPECT_EQ(host->ProcessStrip(&s, &d, &left), UCR_BAD_ARGUMENT);
  // One more than the 86 lines left.
  s.height = 87;
  EXPECT_EQ(host->ProcessStrip(&s, &d, &left), UCR_NO_LINES_LEFT);
  s.height = 10;
  s.pixels = nullptr;
  EXPECT_EQ(host->ProcessStrip(&s, &d, &left), UCR_STRIP_WITHOUT_PIXELS);
  EXPECT_EQ(host->EndProcess(), 0);
}

TEST_F(HostProtocol, PushAnalysis) {
  UtilFilter* host = Make(kAnalysing);
  int left = 0;
  ASSERT_EQ(host->BeginAnalysis(&left), 0);
  EXPECT_EQ(left, 10);
  Image strip(3, 6, UCPF_GRAY8);
  UCImageDesc s = strip.Desc();
  EXPECT_EQ(host->AnalyzeStrip(&s, &left), 0);
  EXPECT_EQ(left, 4);
  // The strip still says 6 lines; the host cuts it to what is left instead of refusing it.
  EXPECT_EQ(host->AnalyzeStrip(&s, &left), 0);  // takes the 4 lines left
  EXPECT_EQ(left, 0);
  EXPECT_EQ(host->AnalyzeStrip(&s, &left), UCR_NO_LINES_LEFT);
  EXPECT_EQ(host->EndAnalysis(), UCR_NO_LINES_LEFT);  // the last error of this push pass
  // Command 4 was sent once, when the count reached 0. The strip refused after that sent nothing.
  EXPECT_EQ(script.commands, std::vector<int>({2, 3, 3, 4, 5}));

  host = Make(kBanding);
  EXPECT_EQ(host->BeginAnalysis(&left), UCR_NO_ANALYSIS);
}

TEST_F(HostProtocol, WorkBuffersParametersAndSmallOperations) {
  UtilFilter* host = Make(kBanding);
  std::uint8_t* buffers[7];
  for (int i = 0; i < 7; ++i) {
    // Seven slots, 0 to 6, each with its own size; an index outside them gives null instead of
    // memory.
    buffers[i] = host->AllocWorkBuffer(i, 16 + i);
    ASSERT_NE(buffers[i], nullptr);
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(host->GetWorkBuffer(i), buffers[i]);
  EXPECT_EQ(host->GetWorkBuffer(7), nullptr);
  EXPECT_EQ(host->GetWorkBuffer(-1), nullptr);
  EXPECT_EQ(host->AllocWorkBuffer(7, 4), nullptr);
  host->FreeWorkBuffer(3);
  EXPECT_EQ(host->GetWorkBuffer(3), nullptr);

  EXPECT_EQ(host->GetParameters(), nullptr);
  EXPECT_EQ(host->SetSecondImage(static_cast<int>(sizeof(UCImageDesc)), nullptr), 0);
  EXPECT_EQ(script.commands.back(), UCC_SECOND_IMAGE);
  EXPECT_EQ(host->GetState()->secondImage.length, static_cast<int>(sizeof(UCImageDesc)));
  EXPECT_EQ(host->GetBandLines(4), 4);
  // The answer is limited to the image height, 10 lines.
  EXPECT_EQ(host->GetBandLines(40), 10);
  // A null source is accepted here and reported when a run is started.
  EXPECT_EQ(host->SetSource(nullptr), 0);
  EXPECT_EQ(host->Execute(Recorder::Callback, UCM_PROCESS, 0), UCR_NULL_DESCRIPTOR);
  host = Make(kWhole);
  // A filter that cannot band has no band height and answers -1.
  EXPECT_EQ(host->GetBandLines(4), -1);
}

TEST_F(HostProtocol, ParametersReachOnlyFiltersThatTakeThem) {
  // The parameter flag is what makes the host keep the block; the second host below gets the same
  // block without the flag and has none.
  entry = ScriptedEntry(kBanding | UCFF_TAKES_PARAMETERS);
  UCImageDesc src = image.Desc();
  const int block[2] = {5, 6};
  UtilFilter host(&src, nullptr, entry, 8, block);
  ASSERT_NE(host.GetParameters(), nullptr);
  EXPECT_NE(host.GetParameters(), static_cast<const void*>(block));  // a copy
  EXPECT_EQ(static_cast<int*>(host.GetParameters())[1], 6);
  EXPECT_EQ(host.GetParameterLength(), 8);
  entry = ScriptedEntry(kBanding);
  UtilFilter other(&src, nullptr, entry, 8, block);
  EXPECT_EQ(other.GetParameters(), nullptr);
}

TEST(HostProgress, ReportsAfterEveryLineAndStopsOnRequest) {
  Image image(1, 200, UCPF_GRAY8, 0);
  UCImageDesc src = image.Desc();
  Recorder recorder;
  {
    UtilFilter host(&src, nullptr, 0, 0, nullptr);
    host.SetUserData(&recorder);
    ASSERT_EQ(host.Execute(Recorder::Callback, UCM_BOTH, 0), 0);
  }
  ASSERT_EQ(recorder.percents.size(), 200u);
  for (int k = 1; k <= 200; ++k) EXPECT_EQ(recorder.percents[k - 1], k * 100 / 200) << k;
  EXPECT_EQ(image.bytes[199], 255);

  // A callback that answers 1 stops the filter after the first line.
  Image again(1, 200, UCPF_GRAY8, 0);
  src = again.Desc();
  Recorder stop;
  // The answer 1 is limited to the progress event; given to the start event it would refuse the
  // run before any line.
  stop.answer = [](int event, UtilFilter*) { return event == UCFE_PROGRESS ? 1 : 0; };
  {
    UtilFilter host(&src, nullptr, 0, 0, nullptr);
    host.SetUserData(&stop);
    EXPECT_EQ(host.Execute(Recorder::Callback, UCM_PROCESS, 0), UCR_STOPPED);
    EXPECT_EQ(host.GetLastError(), UCR_STOPPED);
  }
  // The lines start as 0 and are complemented to 255, so these two bytes show that the first line
  // was done and the second was not.
  EXPECT_EQ(again.bytes[0], 255);
  EXPECT_EQ(again.bytes[1], 0);
  // A stopped run still sends its end event, so the callback sees the pass closed.
  EXPECT_EQ(stop.Count(UCFE_PROCESS_END), 1);

  // The cancel request does the same with a callback that answers 0.
  Image third(1, 200, UCPF_GRAY8, 0);
  src = third.Desc();
  Recorder cancel;
  cancel.answer = [](int event, UtilFilter* host) {
    // The request is set inside the first report and is honoured before a second line is reported.
    if (event == UCFE_PROGRESS) host->SetCancelRequest(1);
    return 0;
  };
  UtilFilter host(&src, nullptr, 0, 0, nullptr);
  host.SetUserData(&cancel);
  EXPECT_EQ(host.Execute(Recorder::Callback, UCM_PROCESS, 0), UCR_STOPPED);
  EXPECT_EQ(cancel.percents.size(), 1u);
}
