// The signals that stop a run of LINORD, and holding them back. Their handler removes the run
// files and the work file; it runs on the main thread only, because every helper thread is
// started with the stop signals held back (StopSignalsHeld around its creation), so a file the
// main thread makes while holding them back is always known to the handler.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace linord {

inline constexpr int kStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,
                                       SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};

// Holds the stop signals back for this thread (and the threads it starts meanwhile) until it
// goes out of scope.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kStopSignals) sigaddset(&block, sig);
    ::pthread_sigmask(SIG_BLOCK, &block, &before_);
  }
  ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t before_;  // the signal mask to restore
};

}  // namespace linord
