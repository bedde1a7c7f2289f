/*
 * Turns a dialog into a window-modal sheet and gives it a column that starts with a heading and a
 * wrapped explanation. The dialog owns the labels and the layout, so it must not have a layout
 * yet.
 */
#include "views/widgets/SheetColumn.h"

#include "views/widgets/Style.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *makeSheetColumn(QDialog &sheet, const QString &title, const QString &explanation, int width)
{
    // Modality set on a visible window has no effect until it is hidden and shown again, so this
    // runs before the sheet opens.
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setWindowTitle(title);
    sheet.setFixedWidth(width);

    auto *heading = new QLabel(title, &sheet);
    QFont headingFont = Style::font(Style::TextStyle::title2);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);

    auto *explanationLabel = new QLabel(explanation, &sheet);
    explanationLabel->setWordWrap(true);
    // Without this, a label guesses the format and would render a title holding tags as rich text.
    heading->setTextFormat(Qt::PlainText);
    explanationLabel->setTextFormat(Qt::PlainText);
    Style::apply(explanationLabel, Style::TextStyle::callout, true);

    auto *column = new QVBoxLayout(&sheet);
    column->setContentsMargins(Style::margins(Style::Spacing::page));
    column->setSpacing(Style::Spacing::block);
    column->addWidget(heading);
    column->addWidget(explanationLabel);
    return column;
}
