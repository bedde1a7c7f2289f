/*
 * Makes the layouts, labels and buttons that sidebars are put together from. Each function returns
 * a new object and keeps no state; the column from frameLayout is what textStack and
 * addImportAnotherFolder then add to.
 */
#include "views/widgets/SidebarParts.h"

#include "views/widgets/CommandTitles.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace SidebarParts {

QVBoxLayout *frameLayout(QWidget *sidebar)
{
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(Style::margins(Style::Spacing::block));
    layout->setSpacing(Style::Spacing::section);
    return layout;
}

QVBoxLayout *textStack(QVBoxLayout *frame)
{
    // Made without a parent, since addLayout hands it over to the frame.
    auto *stack = new QVBoxLayout;
    stack->setSpacing(Style::Spacing::snug);
    frame->addLayout(stack);
    return stack;
}

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    Style::apply(label, Style::TextStyle::caption, true);
    // Style::apply sets the whole font, so the weight has to come after it; starting from the
    // label's own font keeps the caption size.
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel *headline(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The text is set later by the caller, and any markup in it is then shown as typed.
    label->setTextFormat(Qt::PlainText);
    Style::apply(label, Style::TextStyle::headline);
    label->setWordWrap(true);
    return label;
}

QLabel *hint(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Style::apply(label, Style::TextStyle::caption, true);
    label->setWordWrap(true);
    return label;
}

QPushButton *button(const QString &text, const QString &symbolName, QWidget *parent)
{
    auto *button = new QPushButton(SymbolIcons::icon(symbolName), text, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QPushButton *addImportAnotherFolder(QVBoxLayout *frame, QWidget *sidebar)
{
    // The stretch takes up the spare height, so this belongs at the end: a widget added to the
    // frame afterwards would land below the button.
    frame->addStretch(1);
    QPushButton *import = button(importRecordingFolderTitle(), QStringLiteral("folder.badge.plus"), sidebar);
    frame->addWidget(import);
    return import;
}

} // namespace SidebarParts
