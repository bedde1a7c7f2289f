#pragma once

#include <QString>
#include <QWidget>

// A small coloured capsule that tells one side of a record's health: its transcript, its media, its playback.
class HealthBadge final : public QWidget {
    Q_OBJECT

public:
    enum class Tone { positive, warning, neutral };

    HealthBadge(const QString &title, const QString &systemImage, Tone tone, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &systemImage() const { return m_systemImage; }
    Tone tone() const { return m_tone; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor toneColour() const;

    QString m_title;
    QString m_systemImage;
    Tone m_tone;
};
