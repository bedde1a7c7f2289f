#pragma once

#include <QString>

class QColor;
class QPainter;
class QPalette;
class QRect;
class QSize;

// A small coloured capsule that tells one side of a record's health: its transcript, its media, its playback.
// A value the record cards paint, so that a long record list needs no widget per badge.
struct HealthBadge {
    enum class Tone { positive, warning, neutral };

    QString title;
    QString systemImage;
    Tone tone = Tone::neutral;

    bool operator==(const HealthBadge &) const = default;

    QSize size() const;
    void paint(QPainter *painter, const QRect &rect, const QPalette &palette) const;
    QColor colour(const QPalette &palette) const;
};
