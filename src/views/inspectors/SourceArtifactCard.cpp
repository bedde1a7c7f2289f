/*
 * Draws one supporting-file snapshot as a card that opens and closes. The constructor builds
 * header and body from a copy of the artifact and leaves the body hidden. The entries are turned
 * into HTML only when the card is first opened, and again when the palette changes. Whether the
 * file still matches arrives later through setAvailability(), which also decides if the open and
 * reveal buttons can be used. Selection and expansion have no fields of their own: they are read
 * back from the panel's fill and the body's visibility.
 */
#include "views/inspectors/SourceArtifactCard.h"

#include "views/widgets/BareLayouts.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/OutsideText.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString symbolName(SourceArtifactKind kind)
{
    switch (kind) {
    case SourceArtifactKind::captions: return QStringLiteral("captions.bubble");
    case SourceArtifactKind::chat: return QStringLiteral("bubble.left.and.bubble.right");
    case SourceArtifactKind::text: return QStringLiteral("doc.text");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return QStringLiteral("doc.text");
}

// The locale's date with the month abbreviated and no weekday ("Mar 2, 2026"), then its short time.
QString abbreviatedDateAndTime(const QDateTime &date)
{
    const QLocale locale;
    // For US English, "dddd, MMMM d, yyyy" loses its weekday together with the comma and space
    // after it, then becomes "MMM d, yyyy". Where the weekday stands last, the space before it is
    // left over, and trimmed() removes that below.
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    dateFormat.remove(QRegularExpression(QStringLiteral("dddd[,\\s]*")));
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), dateFormat.trimmed()) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString htmlOf(const QString &text)
{
    // Escaping has to come first, or the inserted line breaks would be escaped too and show up as
    // text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The entries as one block of selectable rich text: a line of time and author above each entry's words.
QString entriesHtml(const QList<SourceArtifactEntry> &entries, const QPalette &palette)
{
    const QString secondary = Style::secondaryText(palette).name();
    const double caption2 = Style::font(Style::TextStyle::caption2).pointSizeF();
    const double caption = Style::font(Style::TextStyle::caption).pointSizeF();
    QString html;
    // first() must not be asked for more than the list holds, hence the smaller of the two: 200
    // entries give 80, 5 give 5.
    for (const SourceArtifactEntry &entry : entries.first(std::min(entries.size(), SourceArtifactCard::shownEntryLimit))) {
        html += QStringLiteral("<p style=\"margin-top:2px; margin-bottom:2px\">");
        QStringList heading;
        if (entry.timestamp)
            heading.append(htmlOf(*entry.timestamp));
        if (entry.author)
            heading.append(QStringLiteral("<b>%1</b>").arg(htmlOf(*entry.author)));
        // An entry with neither time nor author gets no heading line at all. Colour and heading
        // are filled in by one arg() call with two arguments, so a "%1" or "%2" inside an author's
        // name isn't taken for a placeholder.
        if (!heading.isEmpty())
            html += QStringLiteral("<span style=\"font-size:%1pt; color:%2\">%3</span><br>")
                        .arg(caption2)
                        .arg(secondary, heading.join(QStringLiteral("&nbsp;&nbsp;")));
        // The entry's words go in last, so percent signs followed by digits in them stay as they
        // are.
        html += QStringLiteral("<span style=\"font-size:%1pt\">%2</span></p>").arg(caption).arg(htmlOf(entry.text));
    }
    return html;
}

QPushButton *smallButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFont(Style::font(Style::TextStyle::callout));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

SourceArtifactCard::SourceArtifactCard(const SourceArtifact &artifact, bool isImportSource,
                                       WorkspacePlatformPort &platformPort, QWidget *parent)
    : RoundedPanel(&Style::controlBackground, Style::Radius::card, parent)
    , m_artifact(artifact)
    , m_platformPort(platformPort)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::relaxed));
    layout->setSpacing(0);
    // Both builders return a widget and also set the members that the rest of the class uses, so
    // they must run before any other method is called.
    layout->addWidget(makeHeader(isImportSource));
    layout->addWidget(makeBody());
    // Hidden explicitly because isExpanded() reads this state: the card starts closed, matching
    // the arrow set in the header.
    m_body->hide();
}

QString SourceArtifactCard::kindName(SourceArtifactKind kind)
{
    switch (kind) {
    case SourceArtifactKind::captions: return QStringLiteral("Captions");
    case SourceArtifactKind::chat: return QStringLiteral("Chat");
    case SourceArtifactKind::text: return QStringLiteral("Text transcript");
    }
    return QString();
}

QString SourceArtifactCard::snapshotDescription(const SourceArtifact &artifact)
{
    return QStringLiteral("Snapshot %1 · parser v%2 · %3")
        .arg(abbreviatedDateAndTime(artifact.snapshotAt))
        .arg(artifact.parserVersion)
        .arg(QLocale().formattedDataSize(artifact.byteCount, 1, QLocale::DataSizeSIFormat));
}

QWidget *SourceArtifactCard::makeHeader(bool isImportSource)
{
    m_header = new QWidget(this);
    auto *row = bareRow(m_header, Style::Spacing::snug);

    m_disclosure = new QToolButton(m_header);
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setAccessibleName(QStringLiteral("Details of %1").arg(m_artifact.originalFileName));
    // The button takes its own mouse events, so a click on the arrow doesn't also reach the card's
    // release handler and toggle twice. The body doesn't exist yet at this point, but it is used
    // only once a click comes.
    connect(m_disclosure, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    row->addWidget(m_disclosure, 0, Qt::AlignTop);

    auto *icon = new QLabel(m_header);
    // Rendered for the screen's pixel ratio, so the icon is 18 by 18 in logical units and stays
    // sharp on dense displays.
    icon->setPixmap(SymbolIcons::icon(symbolName(m_artifact.kind)).pixmap(QSize(18, 18), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(Style::Spacing::hairline);
    auto *fileName = new ElidedLabel(1, Qt::ElideMiddle, m_header);
    fileName->setObjectName(QStringLiteral("fileName"));
    fileName->setText(m_artifact.originalFileName);
    column->addWidget(fileName);
    auto *kind = new QLabel(kindName(m_artifact.kind), m_header);
    Style::apply(kind, Style::TextStyle::caption2, true);
    column->addWidget(kind);
    if (isImportSource) {
        auto *source = new QLabel(QStringLiteral("Authoritative transcript source"), m_header);
        source->setObjectName(QStringLiteral("importSource"));
        QFont font = Style::font(Style::TextStyle::caption2);
        font.setWeight(QFont::DemiBold);
        source->setFont(font);
        // A palette role rather than a fixed colour, so the text follows a change of theme.
        source->setForegroundRole(QPalette::Highlight);
        column->addWidget(source);
    }
    row->addLayout(column, 1);
    return m_header;
}

QWidget *SourceArtifactCard::makeBody()
{
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, Style::Spacing::regular, 0, 0);
    column->setSpacing(Style::Spacing::regular);

    auto *relativePath = new QLabel(m_artifact.relativePath, m_body);
    relativePath->setObjectName(QStringLiteral("relativePath"));
    relativePath->setTextFormat(Qt::PlainText);
    relativePath->setWordWrap(true);
    relativePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Style::apply(relativePath, Style::TextStyle::caption, true);
    column->addWidget(relativePath);

    // Has neither symbol nor text until setAvailability() gives it both and shows it.
    m_availabilityLabel = new SymbolLabel(Style::TextStyle::caption, SymbolLabel::Tone::secondary, m_body);
    m_availabilityLabel->setObjectName(QStringLiteral("availability"));
    m_availabilityLabel->hide();
    column->addWidget(m_availabilityLabel);

    auto *description = new QLabel(snapshotDescription(m_artifact), m_body);
    description->setObjectName(QStringLiteral("snapshotDescription"));
    description->setWordWrap(true);
    Style::apply(description, Style::TextStyle::caption2, true);
    column->addWidget(description);

    // A parse error takes the place of the entries, even if there are some. With an error, or with
    // no entries, m_entries stays null, and the methods that use it check for that.
    if (m_artifact.parseError) {
        auto *error = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), *m_artifact.parseError,
                                      Style::TextStyle::caption, SymbolLabel::Tone::warning, m_body);
        error->setObjectName(QStringLiteral("parseError"));
        column->addWidget(error);
    } else if (!m_artifact.entries.isEmpty()) {
        // Left empty here: the empty text is how setExpanded() knows that the entries haven't been
        // set out.
        m_entries = new QLabel(m_body);
        m_entries->setObjectName(QStringLiteral("entries"));
        m_entries->setTextFormat(Qt::RichText);
        m_entries->setWordWrap(true);
        m_entries->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_entries);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Style::Spacing::snug);
    m_open = smallButton(QStringLiteral("Open"), m_body);
    m_reveal = smallButton(QStringLiteral("Reveal"), m_body);
    m_open->setToolTip(plainToolTip(QStringLiteral("Open %1 with its default application").arg(m_artifact.originalFileName)));
    m_reveal->setToolTip(plainToolTip(QStringLiteral("Show %1 in the file manager").arg(m_artifact.originalFileName)));
    connect(m_open, &QPushButton::clicked, this, [this] { m_platformPort.open(m_artifact.originalPath); });
    connect(m_reveal, &QPushButton::clicked, this,
            [this] { m_platformPort.revealInFileManager(m_artifact.originalPath); });
    buttons->addWidget(m_open);
    buttons->addWidget(m_reveal);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return m_body;
}

void SourceArtifactCard::setAvailability(SourceArtifactAvailability availability)
{
    // The first report always gets through, as an empty optional equals no availability. Repeating
    // the same one changes nothing and emits nothing.
    if (m_availability == availability)
        return;
    m_availability = availability;
    switch (availability) {
    case SourceArtifactAvailability::current:
        m_availabilityLabel->setSymbol(QStringLiteral("checkmark.circle"));
        m_availabilityLabel->setText(QStringLiteral("Snapshot matches source"));
        break;
    case SourceArtifactAvailability::changed:
        m_availabilityLabel->setSymbol(QStringLiteral("arrow.triangle.2.circlepath"));
        m_availabilityLabel->setText(QStringLiteral("Source changed since snapshot"));
        break;
    case SourceArtifactAvailability::missing:
        m_availabilityLabel->setSymbol(QStringLiteral("exclamationmark.triangle"));
        m_availabilityLabel->setText(QStringLiteral("Source file is missing"));
        break;
    }
    m_availabilityLabel->setTone(availability == SourceArtifactAvailability::current ? SymbolLabel::Tone::secondary
                                                                                    : SymbolLabel::Tone::warning);
    m_availabilityLabel->show();
    // A changed file can still be opened. The buttons are set on each change, so they come back
    // when a missing file is found again.
    const bool isThere = availability != SourceArtifactAvailability::missing;
    m_open->setEnabled(isThere);
    m_reveal->setEnabled(isThere);
    // Emitted last, so that listeners find the label and buttons already up to date.
    emit availabilityChanged();
}

void SourceArtifactCard::setSelected(bool selected)
{
    if (selected)
        setFill(&Style::accentTint);
    else
        setFill(&Style::controlBackground);
}

bool SourceArtifactCard::isSelected() const
{
    // The fill is the record of selection, compared as a function pointer. Any fill other than the
    // plain one counts as selected, so a third fill would need a change here.
    return fill() != &Style::controlBackground;
}

bool SourceArtifactCard::isExpanded() const
{
    // Asks whether the body would show if the card did. isVisible() would be false for an open
    // card whose window or page is hidden, and the next click would then open it again instead of
    // closing it.
    return m_body->isVisibleTo(this);
}

void SourceArtifactCard::setExpanded(bool expanded)
{
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // The entries are set out the first time they are shown: most cards are never opened.
    if (expanded && m_entries && m_entries->text().isEmpty())
        showEntries();
    // Comes after the entries are written, so the body already has its full content when it
    // appears.
    m_body->setVisible(expanded);
}

void SourceArtifactCard::showEntries()
{
    m_entries->setText(entriesHtml(m_artifact.entries, palette()));
}

// Rewrites the entries for a new palette only if they have been set out. A card not opened yet
// needs nothing, because showEntries() reads the palette current at that time.
void SourceArtifactCard::changeEvent(QEvent *event)
{
    // The entries' colours are written into their text.
    if (event->type() == QEvent::PaletteChange && m_entries && !m_entries->text().isEmpty())
        showEntries();
    RoundedPanel::changeEvent(event);
}

void SourceArtifactCard::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release that opens or closes the card comes here too.
    if (m_header->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    RoundedPanel::mousePressEvent(event);
}

void SourceArtifactCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The header is a direct child, so its geometry and the event's position share the card's
    // coordinates. The place of release decides: a press on the header that is dragged off it
    // before release doesn't toggle the card.
    if (m_header->geometry().contains(event->position().toPoint())) {
        setExpanded(!isExpanded());
        event->accept();
        return;
    }
    RoundedPanel::mouseReleaseEvent(event);
}
