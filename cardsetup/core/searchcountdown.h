#pragma once

// The countdown of the search window: starts at 11, one tick a second; the
// tick that finds it at 1 closes the window (11 s after the start).
class SearchCountdown
{
public:
    static constexpr int Start = 11;
    static constexpr int TickMs = 1000;

    void Reset() { m_counter = Start; }
    // One tick; true when the window closes now.
    bool Tick();
    int Remaining() const { return m_counter; }
    // Progress bar position for a step of 1: 11 - counter.
    int Progress() const { return Start - m_counter; }

private:
    int m_counter = Start;
};
