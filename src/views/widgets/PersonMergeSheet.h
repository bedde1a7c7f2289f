#pragma once

#include "models/Person.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class PeopleController;
class PersonChoiceModel;

// Merges the person the sheet was opened for with another active person into one identity for the whole
// archive, after a confirmation. The sheet keeps only the two choices; the people listed follow the
// catalog while it is open, so a candidate merged away elsewhere in the meantime can no longer be confirmed. The
// candidates are a model's rows, changed in place as the catalog changes: a catalog of a hundred thousand people
// would hold the window for seconds were they added to the picker one by one.
class PersonMergeSheet final : public QDialog {
    Q_OBJECT

public:
    PersonMergeSheet(PeopleController &people, const Person &initialPerson, QWidget *parent);

    QComboBox *candidatePicker() const { return m_candidates; }
    QComboBox *survivorPicker() const { return m_survivors; }
    QLabel *summary() const { return m_summary; }
    QPushButton *reviewButton() const { return m_review; }
    // The confirmation while it is open.
    QMessageBox *confirmation() const { return m_confirmation; }

private:
    std::optional<Person> otherPerson() const;
    Person survivor() const;
    Person duplicate() const;
    void chooseCandidate(int index);
    void chooseSurvivor(int index);
    void refresh();
    void confirm();
    void merge();

    PeopleController &m_people;
    const Person m_initialPerson;
    std::optional<QUuid> m_otherPersonID;
    QUuid m_survivorID;

    QComboBox *m_candidates;
    PersonChoiceModel *m_candidateRows;
    QLabel *m_survivorTitle;
    QComboBox *m_survivors;
    QLabel *m_summary;
    QPushButton *m_review;
    QPointer<QMessageBox> m_confirmation;
};
