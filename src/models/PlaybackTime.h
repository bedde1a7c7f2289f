#pragma once

#include <QString>

// A media time for people to read: whole seconds (floored; negative as 0) as "1:15" below one hour and
// "1:02:05" from one hour on. A time that is not a finite number, or too large to count in seconds, reads
// as "0:00".
QString formatPlaybackTime(double seconds);

// A media time the review player can hold: the seconds themselves when they are a finite number from 0 up to
// what a 64-bit count of milliseconds reaches, and 0 for anything else (not a number, infinite, negative or
// too large), so no time from a file or a platform player is ever converted unchecked.
double playableSeconds(double seconds);
// The same time in whole milliseconds, the platform player's unit.
qint64 playableMilliseconds(double seconds);
