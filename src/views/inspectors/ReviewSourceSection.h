#pragma once

#include <QWidget>

class ElidedLabel;
class QComboBox;
class QLabel;
class QPushButton;
class ReviewController;
class ShownTranscriptController;
class SymbolLabel;

// The Review inspector's choice of what to review against: the transcript's media sources, and where the
// chosen one's file is, or a warning with the way to relink it when it cannot be found.
class ReviewSourceSection final : public QWidget {
    Q_OBJECT

public:
    explicit ReviewSourceSection(ShownTranscriptController &shownTranscript, ReviewController &review,
                                 QWidget *parent = nullptr);

    // Reads the sources afresh, and looks again for the active source's file.
    void refresh();

private:
    ShownTranscriptController &m_shownTranscript;
    ReviewController &m_review;
    SymbolLabel *m_noMedia;
    QComboBox *m_picker;
    QLabel *m_contextDetail;
    SymbolLabel *m_missing;
    QPushButton *m_locate;
    ElidedLabel *m_path;
};
