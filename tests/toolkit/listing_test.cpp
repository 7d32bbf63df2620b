// The listing's rules over the scripted keyboard and the recording printer: what a key seen
// between two records does under each set of keys, and when printed lines reach the printer
// (held in blocks, handed on while the printer is slow and when a failure unwinds the listing,
// never sent twice after the printer itself failed).
#include "toolkit/listing.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "tests/toolkit/rig.h"

namespace vrn::testing {
namespace {

TEST(ListingKeys, WhatAKeyBetweenRecordsDoes) {
  struct Case {
    const char* why;
    ListingKeys keys;
    const char* seen;   // the key waiting at the look ("" none)
    Listing::Turn turn;
    bool waited;        // one more key was waited for (the list paused)
  };
  using T = Listing::Turn;
  const Case cases[] = {
      {"no key: the list goes on", {PauseKeys::kAnyKey, StopKey::kAfterRecord}, "", T::kGo, false},
      {"printed reports ignore other keys", {PauseKeys::kNone, StopKey::kAfterRecord}, "P", T::kGo, false},
      {"printed inventory reports still print the record in hand", {PauseKeys::kNone, StopKey::kAfterRecord},
       "S", T::kLast, false},
      {"lower-case s stops too", {PauseKeys::kNone, StopKey::kAtOnce}, "s", T::kStop, false},
      {"client screen list: other keys pause", {PauseKeys::kOtherKeys, StopKey::kAtOnce}, "X", T::kGo, true},
      {"client screen list: S ends at once, no key to resume", {PauseKeys::kOtherKeys, StopKey::kAtOnce},
       "S", T::kStop, false},
      {"inventory screen lists: S pauses too, then the record in hand",
       {PauseKeys::kAnyKey, StopKey::kAfterRecord}, "S", T::kLast, true},
      {"inventory screen lists: P pauses", {PauseKeys::kAnyKey, StopKey::kAfterRecord}, "P", T::kGo, true},
      {"layaway full list on screen: S needs no second key", {PauseKeys::kOtherKeys, StopKey::kAfterRecord},
       "S", T::kLast, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    if (*c.seen) rig.display.Add({c.seen, "R"});  // R: the key that would resume a pause
    Listing listing(rig.s, c.keys);
    EXPECT_EQ(listing.Between(), c.turn) << c.why;
    if (*c.seen) { EXPECT_EQ(rig.display.KeysLeft(), c.waited ? 0u : 1u) << c.why; }
  }
}

TEST(PrintedLines, WhenLinesReachThePrinter) {
  struct Case {
    const char* why;
    size_t block;           // PrintedLines::kLineByLine or kBlockBytes
    bool slow;              // the printer is slow to take bytes
    std::string after_two;  // on paper after two lines, before any Flush
    int writes;             // writes of the printer for the two lines
  };
  const Case cases[] = {
      {"line by line: text and line end, as the printer's own lines", PrintedLines::kLineByLine, false,
       "A\r\nB\r\n", 4},
      {"blocks: held for one write", PrintedLines::kBlockBytes, false, "", 0},
      // A slow printer would otherwise run a block behind the screen and the stop key.
      {"blocks on a slow printer: handed on as they come", PrintedLines::kBlockBytes, true, "A\r\nB\r\n", 2},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.fake.printer.slow = c.slow;
    int writes = 0;
    rig.fake.printer.on_write = [&](std::string_view) { ++writes; };
    PrintedLines out(rig.s.printer, c.block);
    out.Line("A");
    out.Open() += "B";  // a line built in place
    out.EndLine();
    EXPECT_EQ(rig.fake.printer.bytes, c.after_two) << c.why;
    EXPECT_EQ(writes, c.writes) << c.why;
    out.Flush();
    EXPECT_EQ(rig.fake.printer.bytes, "A\r\nB\r\n") << c.why;
  }
}

TEST(PrintedLines, AFailureElsewhereHandsTheHeldLinesOn) {
  // A bad record in the middle of a printed report: the lines listed before it were held for a
  // block write and thrown away with the error.
  Rig rig;
  try {
    PrintedLines out(rig.s.printer, PrintedLines::kBlockBytes);
    out.Line("LISTED 1");
    out.Line("LISTED 2");
    throw Failure(FailureKind::kBadRecordNumber, "record 0 (test)");
  } catch (const Failure&) {
  }
  EXPECT_EQ(rig.fake.printer.bytes, "LISTED 1\r\nLISTED 2\r\n");
}

TEST(PrintedLines, APrinterThatFailedIsNotWrittenAgain) {
  // The failed block must not reach the paper as the start of a new job when the failure unwinds.
  Rig rig;
  rig.fake.printer.fail_on_write = 1;
  int writes = 0;
  rig.fake.printer.on_write = [&](std::string_view) { ++writes; };
  try {
    PrintedLines out(rig.s.printer, PrintedLines::kBlockBytes);
    out.Line("LINE");
    out.Flush();
    ADD_FAILURE() << "the write did not fail";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::kDeviceNotReady);
  }
  EXPECT_EQ(rig.fake.printer.bytes, "");
  EXPECT_EQ(writes, 0);  // on_write sees only writes that did not fail: none came after it
}

}  // namespace
}  // namespace vrn::testing
