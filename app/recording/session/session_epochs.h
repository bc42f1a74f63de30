#pragma once

#include <QtGlobal>

namespace tirva {

// The numbers that tell work begun for one session or patient from the work of a later one: a
// start compares its token after every await; a read, a stop or a clean-up compares the
// patient generation and the session number.
class SessionEpochs {
public:
  // Grows with every change of the bound patient.
  quint64 generation() const { return generation_; }
  // Grows with every start and every patient switch.
  quint64 session() const { return session_; }

  // A start, in a new session; answers the start's token.
  quint64 beginStart() {
    ++session_;
    return ++startToken_;
  }
  bool isLive(quint64 startToken) const { return startToken == startToken_; }
  // A running start must give up.
  void invalidateStart() { ++startToken_; }
  // Another patient: a new generation and session.
  void nextPatient() {
    ++generation_;
    ++session_;
  }
  // The generation noted by the stop that began the wait for the final transcript.
  void noteStop(quint64 generation) { stopGeneration_ = generation; }
  quint64 stopGeneration() const { return stopGeneration_; }

private:
  quint64 generation_ = 0;
  quint64 session_ = 0;
  quint64 startToken_ = 0;
  quint64 stopGeneration_ = 0;
};

}  // namespace tirva
