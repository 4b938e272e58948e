#pragma once
// The eight chart time frames: their wire texts, minutes, UTC period alignment and default
// prediction lengths.

#include <QString>

#include <array>
#include <optional>

namespace talvo::market {

enum class TimeFrame { M1, M5, M15, M30, H1, H4, H12, D1 };

// In the order of every time-frame control.
inline constexpr std::array<TimeFrame, 8> kTimeFrames{TimeFrame::M1, TimeFrame::M5, TimeFrame::M15, TimeFrame::M30,
                                                      TimeFrame::H1, TimeFrame::H4, TimeFrame::H12, TimeFrame::D1};

int minutesOf(TimeFrame tf);
qint64 periodMs(TimeFrame tf);
// "1m", "5m", ... "1d": the wire text.
QString timeFrameText(TimeFrame tf);
// Only the eight texts are accepted (exactly as written); anything else gives nothing.
std::optional<TimeFrame> timeFrameFromText(const QString& text);
// A text from outside (a link, local storage), with the fallback for anything unknown.
TimeFrame timeFrameOr(const QString& text, TimeFrame fallback);

// Start (epoch ms) of the UTC-aligned period of `tf` that holds `atMs`.
qint64 periodStartMs(TimeFrame tf, qint64 atMs);
// Default prediction length in view candles: 16 hours, at most 240 candles.
int defaultPredictionLength(TimeFrame tf);

// floor(ms / 1000): the chart's whole epoch seconds, also for times before 1970.
qint64 secondsFromMs(qint64 ms);
qint64 floorDiv(qint64 value, qint64 divisor);

} // namespace talvo::market
