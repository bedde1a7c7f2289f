#pragma once

#include "Person.h"
#include "PersonMenuContent.h"

#include <QToolButton>

// The pull-down that a linked speaker shows for its person: the person's name as its label, and the ranked
// people to pick from, the linked one checked, with "New Person…" below. It changes nothing itself: its host
// says what it lists (asked each time it opens) and what a choice does.
class PersonAssignmentMenu final : public QToolButton {
    Q_OBJECT

public:
    using SectionsProvider = std::function<QList<PersonRankingSection>()>;

    PersonAssignmentMenu(SectionsProvider sections, QWidget *parent);

    void setSelectedPerson(const Person &person);
    const Person &selectedPerson() const { return m_selectedPerson; }

    // The label takes the width the row leaves, however long the name, so the row's other controls stay
    // inside a narrow inspector.
    QSize minimumSizeHint() const override;

signals:
    void personChosen(const Person &person);
    void newPersonChosen();

private:
    void fillMenu();

    SectionsProvider m_sections;
    Person m_selectedPerson;
};
