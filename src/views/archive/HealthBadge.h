#pragma once

#include <QString>

class QColor;
class QFont;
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

    // Caption 2, semibold: the cards make it once and hand it to every badge they measure and paint.
    static QFont font();
    QSize size(const QFont &font) const;
    void paint(QPainter *painter, const QRect &rect, const QPalette &palette, const QFont &font) const;
    QColor colour(const QPalette &palette) const;
};
