// Frame scripts of assembled movies run headless: what --trace prints, and
// how the limits stop scripts while the movie plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

struct TraceCase {
  const char* name;
  const char* movie;  // under fixtures/script (hostile movies in ../hostile)
  const char* options;
  const char* out;
  const char* errContains;  // "" for an empty stderr
  const char* timeZone = nullptr;  // TZ for the run; the test's own when null
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class ScriptTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ScriptTrace, PrintsWhatTheScriptsTrace) {
  const TraceCase& c = GetParam();
  fs::path dir = fs::temp_directory_path() / ("lumora-trace-" + std::to_string(::getpid()) + "-" + c.name);
  fs::create_directories(dir);
  std::string movie = std::string(LUMORA_BINARY_DIR) + "/fixtures/script/" + c.movie + ".qmv";
  std::string zone = "";
  if (c.timeZone) zone = std::string("TZ=") + c.timeZone + " ";
  test::ProgramRun r = test::runLumora(std::string("--headless ") + c.options + " " + movie, dir, zone);
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
  if (*c.errContains) {
    // Said once for the movie, however often the movie runs into it.
    const size_t at = r.err.find(c.errContains);
    EXPECT_NE(at, std::string::npos) << r.err;
    if (at != std::string::npos) {
      EXPECT_EQ(r.err.find(c.errContains, at + 1), std::string::npos) << r.err;
    }
  } else {
    EXPECT_EQ(r.err, "");
  }
}

const TraceCase kCases[] = {
    {"frames", "trace_frames", "--trace --frames 5",
     "frame 1\nhello world\ncaught thrown\nfinally\nframe 2\nframe 3\n", ""},
    {"trace_opcode_function_and_native_alike", "trace_forms", "--trace --frames 1", "1.5\n1.5\n1.5\n", ""},
    {"without_trace_nothing_is_printed", "trace_frames", "--frames 5", "", ""},
    {"time_out_stops_all_scripts", "endless_loop", "--trace --frames 3 --script-timeout-ms 100",
     "before the loop\n", "time limit"},
    {"time_out_stops_a_native_sort", "long_sort", "--trace --frames 3 --script-timeout-ms 100", "",
     "time limit"},
    {"recursion_stops_all_scripts", "recursion", "--trace --frames 3", "", "recursion limit"},
    {"handler_calls_each_frame", "enter_frame_handler", "--trace --frames 4",
     "defined\nenter 1\nenter 2\nenter 3\n", ""},
    {"call_frame_runs_the_frame_first", "call_frame", "--trace --frames 3",
     "before\nin sub\nin frame 3\nafter\n", ""},
    // Seeded from the virtual clock's 1000 at the first draw: 1097476943,
    // 832933212 and 124650747 modulo 1000.
    {"clip_properties_and_paths", "clip_properties", "--trace --frames 2",
     "10.05\n-90\n/a/b\n_level0.a.b\n10.05\nmovieclip\nundefined\n", ""},
    {"random_and_time_follow_the_virtual_clock", "random_time", "--trace --frames 3", "943\n212\n0\n747\n10\n", ""},
    // The built-in classes come from the embedded bootstrap movie, hidden by
    // version: LoadVars, Function, watch, getNextHighestDepth, ASnative with
    // one argument, and a native of the text channel.
    {"builtins_seen_by_version_5", "builtins_v5", "--trace --frames 1",
     "undefined\nundefined\nundefined\nundefined\nundefined\nfunction\n", ""},
    {"builtins_seen_by_version_6", "builtins_v6", "--trace --frames 1",
     "function\nfunction\nfunction\nundefined\nundefined\nfunction\n", ""},
    // The core built-ins by version; each script line says what it traces.
    {"core_builtins_version_5", "core_builtins_v5", "--trace --frames 1",
     "0\n1\n1\nb\nABC\n26\nNaN\na%20b%2B\na bAz\nInfinity\nNaN\n0\nff\n-1010\n\n0\n4\nde\nbcd\nef\nHELLO\n", ""},
    {"core_builtins_version_6", "core_builtins_v6", "--trace --frames 1",
     "NaN\n3\nc\n2\n1\n16706\n4\ncaf%C3%A9\n1\n\nfalse\ntrue\ntrue\n", ""},
    {"core_builtins_version_7", "core_builtins_v7", "--trace --frames 1",
     "NaN\nundefined\ntrue\nundefined\nundefined\n4\n3.5\nfalse\n2\n", ""},
    // Each case of the movie traces its result and then the array.
    {"array_sort_flags", "array_sort", "--trace --frames 1",
     "1,2,3\n1,2,3\n1,10,9\n1,10,9\n1,9,10\n1,9,10\n10,9,1\n10,9,1\n1,2\n1,2\n0\n1,1\n1,0\nb,a\n"
     "C,a,b\nC,a,b\na,b,C\na,b,C\n2,0,1\nb,a,C\n3,2,1\na\nb\nundefined\nz\ny\nx\nz\nx\ny\np\nq\nr\n",
     ""},
    {"date_arithmetic_and_zone", "date_arith", "--trace --frames 1 --date 2021-03-28T01:30:00Z",
     "1\n29\n1\n29\n951782400000\n-60\n-120\n3\n30\n0\n", "", "CET-1CEST,M3.5.0,M10.5.0/3"},
    // 10 frames a second: the 250 ms timer is due at the checks after 300,
    // 600 and 900 ms (each period counts from the end of the last call),
    // and clears itself on its third call; the 400 ms one after 400 and 800.
    // htmlText written back with a relative size and a margin, formats over
    // ranges, a style sheet restyling the field, and measured text.
    {"html_text_and_formats", "html_text", "--trace --frames 1",
     "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\">a <FONT SIZE=\"14\">big</FONT> "
     "word</FONT></P>\n"
     "14 null\n"
     "<TEXTFORMAT LEFTMARGIN=\"5\"><P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\">"
     "<B>a</B> <FONT SIZE=\"14\">big</FONT> word</FONT></P></TEXTFORMAT>\n"
     "false\ntrue\np,.note\n14px\n14 16711680\n<p>styled</p>\n0\n100\n",
     ""},
    {"fields_resize_their_box_and_clips_scale", "field_resize", "--trace --frames 1",
     "field 200 60 100 100\nbar 200 200\n", ""},
    {"intervals_fire_in_their_frames", "intervals", "--trace --frames 12",
     "frame 1\nframe 2\nframe 3\nframe 4\ntick 1\nframe 5\nping\nframe 6\nframe 7\ntick 2\nframe 8\n"
     "frame 9\nping\nframe 10\ntick 3\n",
     ""},
    // Hostile movies: each limit stops or refuses what the movie asks for,
    // says so on stderr once, and the movie plays on.
    {"field_edges_stay_in_range", "../hostile/huge_field", "--trace --frames 1", "true\n", ""},
    {"drawing_with_huge_coordinates", "../hostile/huge_drawing", "--trace --frames 2", "drawn\n", ""},
    {"cyclic_prototypes_stop_all_scripts", "../hostile/prototype_cycle", "--trace --frames 1", "", "prototype chain"},
    {"with_nested_too_deep_skips_its_body", "../hostile/with_depth", "--trace --frames 1", "after\n", "'with'"},
    {"join_past_the_string_cap_stops_all_scripts", "../hostile/join_cap", "--trace --frames 1", "", "string longer"},
    {"sparse_arrays_cost_their_elements", "../hostile/sparse_slice", "--trace --frames 1",
     "2000000000\nmore\nlast\n", ""},
    {"apply_of_a_huge_length_meets_the_heap_ceiling", "../hostile/apply_ceiling", "--trace --frames 2", "",
     "more memory than the limit"},
    {"object_flood_meets_a_small_heap_ceiling", "../hostile/object_flood", "--trace --frames 2 --max-script-mb 2", "",
     "more memory than the limit"},
    {"self_placing_sprite_meets_the_instance_cap", "../hostile/self_placing", "--frames 3 --max-instances 200", "",
     "more instances than the limit"},
    {"interval_flood_meets_the_timer_cap", "../hostile/interval_flood", "--frames 6 --max-intervals 10", "",
     "more interval timers than the limit"},
};

INSTANTIATE_TEST_SUITE_P(Movies, ScriptTrace, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptTimeoutOption, NeedsACount) {
  fs::path dir = fs::temp_directory_path() / ("lumora-timeout-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  test::ProgramRun r = test::runLumora("--headless --script-timeout-ms x movie.qmv", dir);
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--script-timeout-ms"), std::string::npos);
}

}  // namespace
}  // namespace lumora
