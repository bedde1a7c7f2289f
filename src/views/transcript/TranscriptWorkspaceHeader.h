#pragma once

#include "views/transcript/TranscriptInspector.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class QLabel;
class QToolButton;

// The header above the open transcript: its title, length and the workspace's status, the included sample's
// menu, and the toggles of the three inspectors. It holds no state: the workspace tells it what to show and
// hears what the user chose.
class TranscriptWorkspaceHeader final : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptWorkspaceHeader(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setDurationSeconds(std::optional<double> seconds);
    void setStatusText(const QString &statusText);
    void setSample(bool isSample);
    void setActiveInspector(std::optional<TranscriptInspector> inspector);

    QToolButton *toggle(TranscriptInspector inspector) const;
    QToolButton *sampleMenuButton() const { return m_sampleMenu; }
    ElidedLabel *titleLabel() const { return m_title; }
    // The second row, read out as one.
    QWidget *detailsRow() const { return m_detailsRow; }

signals:
    // The user turned an inspector's toggle on or off.
    void inspectorToggled(TranscriptInspector inspector, bool on);
    void resetSampleRequested();
    void removeSampleRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateDetailsDescription();
    // Where the row is too narrow for the toggles' texts (a small window with an inspector open), they show
    // their symbols only; their names stay in their tooltips and accessible names.
    void fitToggles();

    ElidedLabel *m_title;
    QToolButton *m_sampleMenu;
    QToolButton *m_speakers;
    QToolButton *m_review;
    QToolButton *m_supportingFiles;
    QWidget *m_detailsRow;
    QWidget *m_duration;
    QLabel *m_durationText;
    QWidget *m_sampleBadge;
    ElidedLabel *m_status;
    // What the first row needs with the toggles' texts shown.
    int m_widthWithToggleTexts = 0;
};
