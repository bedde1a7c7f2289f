/*
 * Builds a window-modal form for a name and an optional organization and hands the trimmed values
 * to its caller through saveRequested. Each edit of the name passes through updateActionEnabled(),
 * which keeps the action button off while the name is blank. Pressing the button runs
 * requestSave(), which emits the values but leaves the dialog open, so the receiver has to close
 * it.
 */
#include "PersonEditorSheet.h"

#include "Style.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PersonEditorSheet::PersonEditorSheet(const Texts &texts, const QString &name, const QString &organization,
                                     QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(name, this))
    , m_organization(new QLineEdit(organization, this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(texts.title);
    setFixedWidth(420);

    auto *title = new QLabel(texts.title, this);
    QFont titleFont = Style::font(Style::TextStyle::title2);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    auto *explanation = new QLabel(texts.explanation, this);
    explanation->setWordWrap(true);
    Style::apply(explanation, Style::TextStyle::callout, true);

    m_name->setAccessibleName(QStringLiteral("Person name"));
    m_organization->setAccessibleName(QStringLiteral("Person organization, optional"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Organization (optional)"), m_organization);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Set before updateActionEnabled() is connected or called, because that method dereferences
    // it.
    m_action = buttons->addButton(texts.actionTitle, QDialogButtonBox::AcceptRole);
    // Return in either field then triggers the action, as long as the button is enabled.
    m_action->setDefault(true);
    // The action hands the values over and waits for the caller; only Cancel and Escape close the sheet here.
    connect(m_action, &QPushButton::clicked, this, &PersonEditorSheet::requestSave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->addWidget(title);
    column->addWidget(explanation);
    column->addLayout(form);
    column->addWidget(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &PersonEditorSheet::updateActionEnabled);
    // The starting name was given to the line edit's constructor, before the connection existed,
    // so the button's first state has to be worked out here.
    updateActionEnabled();
}

void PersonEditorSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
    // After the focus has settled, so that typing replaces the starting name.
    QTimer::singleShot(0, m_name, &QLineEdit::selectAll);
}

void PersonEditorSheet::updateActionEnabled()
{
    // Trimmed first, so a name of spaces alone counts as empty, by the same test requestSave()
    // makes.
    m_action->setEnabled(!m_name->text().trimmed().isEmpty());
}

void PersonEditorSheet::requestSave()
{
    const QString name = m_name->text().trimmed();
    // Keeps the rule that saveRequested never carries an empty name, whatever state the button is
    // in.
    if (name.isEmpty())
        return;
    const QString organization = m_organization->text().trimmed();
    // A blank organization is sent as no value, not as an empty string: "  " becomes nullopt, "
    // Choir " becomes "Choir".
    emit saveRequested(name, organization.isEmpty() ? std::nullopt : std::optional(organization));
}
