#pragma once

#include "models/SourceArtifact.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The recording's caption and text files that can become its transcript, each with its timestamps' state
// and a button that asks for the promotion. It promotes nothing itself: the recording's screen confirms first.
class ExistingTranscriptIntakeView final : public QWidget {
    Q_OBJECT

public:
    explicit ExistingTranscriptIntakeView(QWidget *parent = nullptr);

    void setArtifacts(const QList<SourceArtifact> &artifacts);
    // While a promotion runs no file can be chosen.
    void setPromoting(bool promoting);

    // Whether any entry of the file carries a media timestamp.
    static bool hasTimestamps(const SourceArtifact &artifact);
    // A file that failed to parse, or holds nothing, stays listed but cannot be chosen.
    static bool canBePromoted(const SourceArtifact &artifact);

    QScrollArea *scrollArea() const { return m_scrollArea; }

signals:
    void promotionRequested(const SourceArtifact &artifact);

private:
    QWidget *makeRow(const SourceArtifact &artifact);
    void updateButtons();

    QVBoxLayout *m_rows;
    QScrollArea *m_scrollArea;
    QList<SourceArtifact> m_artifacts;
    QList<QPushButton *> m_buttons;
    bool m_isPromoting = false;
};
