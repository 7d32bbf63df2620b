// The instruction texts of the layaway program, written into a new shop.
#include "vrn/shop/instructions.h"

#include <string_view>

#include "platform/files.h"
#include "platform/journal.h"
#include "vrninc/file_names.h"

namespace vrn::shop {

namespace {

// Copies the text byte by byte and puts a carriage return before each line feed, so "A\nB\n" (4
// bytes) comes out as "A\r\nB\r\n" (6 bytes). It does not look at what came before the line feed:
// text that already had carriage returns would get them doubled, so pass it bare line feeds only.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The text starts right after the opening parenthesis, so the file has no blank first line. Every
// line break and leading space typed here ends up in the file.
constexpr std::string_view kInstruct = R"(LAYAWAY PROGRAM - INSTRUCTIONS

The layaway program keeps the tickets that customers pay off in instalments.
Choose an item of the menu by its letter:

  M  MANUAL ENTRY     type in a layaway that was not written through the
                      ticket program: ticket number, salesman, date and time,
                      the client's name, address, city line and phone, the
                      amount and the date the first payment is due.
  E  ENTER PAYMENT    type the ticket number of the layaway, then the amount
                      paid. The amount still due is shown first. Unless the
                      payment settles the layaway, type the date the next
                      payment is due. A payment record is printed, and the
                      payment is added to today's cash total.
  D  DELETE LAYAWAY   removes a settled layaway and all its entries.
  V  VIEW LAYAWAYS    lists the layaways in full or in summary, on the screen
                      or on the printer. While a list runs, any key pauses it
                      and S stops it.
  P  PAYMENTS DUE     lists the layaways with a payment due on or before a
                      date you type.
  !  INSTRUCTIONS     shows these pages.
  Q  QUIT             back to the main menu.

Keys at every question:
  F1  leave the question and go back to the menu   (or Escape then 1)
  F2  back to the previous question                (or Escape then 2)
  F3  on the screen       F4  on the printer       F6  save
  Enter with nothing typed keeps the value shown.

A wrong answer sounds the bell and the same question is asked again.
Leave this page with Q.
)";

// A raw literal, so the quotation marks around the question need no escapes; only a closing
// parenthesis directly followed by a quotation mark would end it early.
constexpr std::string_view kLayaway = R"(HOW A LAYAWAY COMES ABOUT

A charge ticket written in the ticket program can be registered as a layaway
when it is printed: answer Y to "Do you wish to register to layaway file" and
type the date the first payment is due. The layaway program takes the new
layaways in the next time it starts.

Each layaway keeps its ticket number, the client, the ticket amount and one
entry for every payment. The amount due is the ticket amount less the
payments so far. When a payment settles it, the next due date shows as
XX-XX-XXXX and no further date is asked.

A settled layaway stays on file until it is deleted with D.
Leave this page with Q.
)";

}  // namespace

std::string InstructDocText() { return WithCrLf(kInstruct); }
std::string LayawayDocText() { return WithCrLf(kLayaway); }

// Each file is tested by itself: a shop that has one of them gets only the other, and an existing
// file stays even when its text differs from the one here.
void WriteMissingInstructionFiles() {
  ChangeSet step("INSTRUCTION FILES OF A NEW SHOP");
  if (!FileExists(kInstructionsFile)) step.Replace(kInstructionsFile, InstructDocText());
  if (!FileExists(kLayawayInstructionsFile)) step.Replace(kLayawayInstructionsFile, LayawayDocText());
  // With both files present nothing was staged, and the commit is skipped. Otherwise one commit
  // covers whichever files were missing.
  if (!step.Empty()) step.Commit();
}

}  // namespace vrn::shop
