/*
 * Lets the user pick a second person and which of the two to keep, then asks for confirmation and
 * hands the merge to the PeopleController. The choices are held as two ids, and otherPerson(),
 * survivor() and duplicate() work out the records from them whenever they are needed. Each pick
 * changes an id and calls refresh(), which rewrites the controls from the ids; the controller's
 * peopleChanged signal leads there too. confirm() only opens the alert, and merge() looks the
 * candidate up again once its button is clicked.
 */
#include "views/widgets/PersonMergeSheet.h"

#include "views/widgets/Alert.h"
#include "views/widgets/LongListPickerStyle.h"
#include "views/widgets/OutsideText.h"
#include "views/widgets/PersonChoiceModel.h"
#include "views/widgets/PersonLabel.h"
#include "views/widgets/SheetColumn.h"
#include "views/widgets/Style.h"
#include "workspace/PeopleController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

// The initial person is copied as it was at opening and starts out as the one to keep, while the
// controller is kept by reference and must outlive the sheet. Members are initialized in the order
// the class declares them, so m_candidates must stay declared before m_candidateRows, which is
// handed the picker.
PersonMergeSheet::PersonMergeSheet(PeopleController &people, const Person &initialPerson,
                                   QWidget *parent)
    : QDialog(parent)
    , m_people(people)
    , m_initialPerson(initialPerson)
    , m_survivorID(initialPerson.id)
    , m_candidates(new QComboBox(this))
    , m_candidateRows(new PersonChoiceModel(QStringLiteral("Choose another Person"), m_candidates))
    , m_survivorTitle(new QLabel(QStringLiteral("Person to keep"), this))
    , m_survivors(new QComboBox(this))
    , m_summary(new QLabel(this))
{
    QVBoxLayout *column = makeSheetColumn(*this, QStringLiteral("Merge People"),
                                          QStringLiteral("All archive assignments will move to the Person you "
                                                         "keep. The other Person will no longer be selectable."),
                                          470);

    m_candidates->setModel(m_candidateRows);
    // Sized by its longest entry, or opened as a menu, the picker would measure the label of every person in the
    // catalog. It grows with the row; its least is what still stands beside its label in the sheet's width with a
    // large font.
    m_candidates->setStyle(LongListPickerStyle::instance());
    m_candidates->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_candidates->setMinimumContentsLength(20);
    if (auto *list = qobject_cast<QListView *>(m_candidates->view()))
        list->setUniformItemSizes(true);
    m_candidates->setAccessibleName(QStringLiteral("Merge with"));
    m_survivors->setAccessibleName(QStringLiteral("Person to keep"));
    // activated comes only from a choice by the user, not from setCurrentIndex(), so refresh()
    // cannot call these slots back.
    connect(m_candidates, &QComboBox::activated, this, &PersonMergeSheet::chooseCandidate);
    connect(m_survivors, &QComboBox::activated, this, &PersonMergeSheet::chooseSurvivor);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Merge with"), m_candidates);
    form->addRow(m_survivorTitle, m_survivors);

    m_summary->setWordWrap(true);
    // Labels contain people's names, and a name with tags in it must show as written.
    m_summary->setTextFormat(Qt::PlainText);
    Style::apply(m_summary, Style::TextStyle::caption, true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    // The button box emits neither accepted nor rejected for a destructive button, so its click is
    // connected directly.
    m_review = buttons->addButton(QStringLiteral("Review Merge"), QDialogButtonBox::DestructiveRole);
    // Return must not start a merge of the whole archive.
    cancel->setAutoDefault(false);
    m_review->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_review, &QPushButton::clicked, this, &PersonMergeSheet::confirm);

    column->addLayout(form);
    column->addWidget(m_summary);
    column->addWidget(buttons);

    connect(&m_people, &PeopleController::peopleChanged, this, &PersonMergeSheet::refresh);
    // This comes last because refresh() uses every control made above, m_review among them.
    refresh();
}

// Searches the catalog by id at each call and returns a copy. The result is empty when nobody is
// chosen or the chosen person has left the catalog; the id itself is kept in that case.
std::optional<Person> PersonMergeSheet::otherPerson() const
{
    if (!m_otherPersonID)
        return std::nullopt;
    const BlockList<Person> &people = m_people.people();
    const auto found = std::ranges::find(people, *m_otherPersonID, &Person::id);
    return found != people.end() ? std::optional(*found) : std::nullopt;
}

// The kept id counts only while it matches a candidate still in the catalog. If the sheet was
// opened for A, B was set to be kept and B then disappears, this gives A although m_survivorID
// still holds B's id.
Person PersonMergeSheet::survivor() const
{
    const std::optional<Person> other = otherPerson();
    return other && other->id == m_survivorID ? *other : m_initialPerson;
}

// The counterpart of survivor(). Without a candidate both return the initial person, so the two
// differ only while otherPerson() has a value.
Person PersonMergeSheet::duplicate() const
{
    if (survivor().id == m_initialPerson.id)
        return otherPerson().value_or(m_initialPerson);
    return m_initialPerson;
}

void PersonMergeSheet::chooseCandidate(int index)
{
    const QVariant id = m_candidates->itemData(index);
    // A row without an id clears the choice.
    m_otherPersonID = id.isValid() ? std::optional(id.toUuid()) : std::nullopt;
    // A choice to keep the earlier candidate does not carry over to another one.
    if (m_survivorID != m_initialPerson.id && m_survivorID != m_otherPersonID)
        m_survivorID = m_initialPerson.id;
    refresh();
}

void PersonMergeSheet::chooseSurvivor(int index)
{
    m_survivorID = m_survivors->itemData(index).toUuid();
    refresh();
}

void PersonMergeSheet::refresh()
{
    {
        // Replacing the rows and the index would otherwise emit the picker's change signals as if
        // a choice had been made.
        const QSignalBlocker blocker(m_candidates);
        const BlockList<Person> &people = m_people.people();
        // Holds positions in the catalog, not people. With A, B and C in the catalog and B the
        // initial person, it becomes 0 and 2, which is why the place also advances past the person
        // left out.
        QList<qsizetype> candidates;
        candidates.reserve(people.size());
        qsizetype place = 0;
        for (const Person &person : people) {
            if (person.id != m_initialPerson.id)
                candidates.append(place);
            ++place;
        }
        m_candidateRows->setPeople({people, std::move(candidates)});
        // A candidate without a row gives a negative number, and the picker falls back to its
        // first row.
        m_candidates->setCurrentIndex(std::max(0, m_candidateRows->rowOf(m_otherPersonID)));
    }

    const std::optional<Person> other = otherPerson();
    m_survivorTitle->setVisible(other.has_value());
    m_survivors->setVisible(other.has_value());
    m_summary->setVisible(other.has_value());
    m_review->setEnabled(other.has_value());
    if (!other)
        return;
    {
        const QSignalBlocker blocker(m_survivors);
        m_survivors->clear();
        m_survivors->addItem(personLabel(m_initialPerson), m_initialPerson.id);
        m_survivors->addItem(personLabel(*other), other->id);
        // The initial person is added first and the other second, so the index follows from the
        // survivor alone.
        m_survivors->setCurrentIndex(survivor().id == m_initialPerson.id ? 0 : 1);
    }
    m_summary->setText(QStringLiteral("Keep ") + personLabel(survivor()) + QStringLiteral(". Every assignment to ")
                       + personLabel(duplicate()) + QStringLiteral(" will resolve to this identity."));
}

void PersonMergeSheet::confirm()
{
    const QString survivorLabel = personLabel(survivor());
    const QString duplicateLabel = personLabel(duplicate());
    m_confirmation = makeAlert(QMessageBox::Warning, QStringLiteral("Merge these People across the archive?"), this,
                               QMessageBox::Cancel);
    // The alert deletes itself on closing, and the QPointer then turns null, so confirmation()
    // never returns a dangling pointer.
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    setPlainInformativeText(*m_confirmation, QStringLiteral("All assignments to ") + duplicateLabel
                                                 + QStringLiteral(" will move to ") + survivorLabel + QStringLiteral(". ")
                                                 + duplicateLabel
                                                 + QStringLiteral(" will no longer appear as a separate selectable Person."));
    // Button text treats an ampersand as a shortcut mark, so the name is passed through
    // literalAmpersands().
    QPushButton *mergeButton = m_confirmation->addButton(QStringLiteral("Merge and Keep ") + literalAmpersands(survivor().name),
                                                         QMessageBox::DestructiveRole);
    connect(mergeButton, &QPushButton::clicked, this, &PersonMergeSheet::merge);
    // open() returns at once, so the catalog can still change before merge() runs.
    m_confirmation->open();
}

void PersonMergeSheet::merge()
{
    // The candidate may have left the catalog while the confirmation was open: then the sheet stays.
    const std::optional<Person> other = otherPerson();
    if (!other)
        return;
    // chooseCandidate() and chooseSurvivor() keep m_survivorID equal to one of the two ids passed
    // before it.
    m_people.mergePeople(m_initialPerson.id, other->id, m_survivorID);
    accept();
}
