#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class ArchiveSearchController;
class PeopleController;
class PersonChoiceModel;
class QPushButton;

// Narrows the archive search to the transcripts of one person: a button that names the current filter and
// opens a popover listing "All People" and every active person matching a find text. The filter itself is
// the archive search's; the view keeps only whether its popover is open and the find text. The popover's rows are
// worked out while it shows, so a change of a large catalog costs nothing while it is closed.
class ArchivePersonFilter final : public QWidget {
    Q_OBJECT

public:
    ArchivePersonFilter(ArchiveSearchController &search, PeopleController &people, QWidget *parent = nullptr);

    bool isPresented() const;
    QPushButton *button() const { return m_button; }
    QFrame *popover() const { return m_popover; }

private:
    void buildPopover();
    void togglePopover();
    void choose(const QModelIndex &row);
    void showFilter();
    void showRows();

    ArchiveSearchController &m_search;
    PeopleController &m_people;
    QPushButton *m_button;
    QFrame *m_popover;
    QLineEdit *m_find = nullptr;
    QListView *m_rows = nullptr;
    PersonChoiceModel *m_rowsModel = nullptr;
    QLabel *m_noMatch = nullptr;
};
