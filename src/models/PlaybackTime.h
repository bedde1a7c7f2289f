#pragma once

#include <QString>

// A media time for people to read: whole seconds (floored; negative as 0) as "1:15" below one hour and
// "1:02:05" from one hour on. A time that is not a finite number, or too large to count in seconds, reads
// as "0:00".
QString formatPlaybackTime(double seconds);
