// The ticket program as a whole: the preparation before the first ticket, the chain of screens
// from a new ticket to the output question, and the run of the program through the common
// start-up and exit. main.cpp and the tests enter the program here.
#pragma once

#include "toolkit/startup.h"
#include "vrntkt/ticket.h"

namespace vrn::ticket {

// Reads "VRN.CMP" into s.cmp once; a missing or short file leaves what was read and goes on.
void ReadCompanyOnce(Session& s);

// Runs one screen or question of the chain and returns the step that follows.
Step RunStep(TicketProgram& p, Step at);

// The main screen of the program: tickets one after another, from a new ticket, until the
// clerk leaves at the payment-type question.
void TicketMainScreen(TicketProgram& p);

// The start-up, preparation and main-screen hooks of the program over one TicketProgram.
ProgramHooks TicketHooks(TicketProgram& p);

// The whole program on a session: start-up, tickets, leaving. Returns the exit code when the
// program ends back to the operating system.
int RunTicketProgram(Session& s);

}  // namespace vrn::ticket
