#include "models/ParsedTranscriptBody.h"

#include <algorithm>
#include <utility>

namespace {

// What stands between two blocks in a written body.
const QString blockSeparator = QStringLiteral("\n\n");

// The room a body of this size is written into, with space for the keys that follow (a line's worth at the least),
// so that the bodies they write fit in the same memory.
qsizetype roomFor(qsizetype size)
{
    constexpr qsizetype aLine = 80;
    return size + std::max(size / 64, aLine);
}

// Which spare bodies have room for a body of the size, and which spare blocks are as many as the turns.
auto withRoomFor(qsizetype size)
{
    return [size](const QString &body) { return body.capacity() >= size; };
}

auto asMany(qsizetype count)
{
    return [count](const QList<TranscriptBlock> &blocks) { return blocks.size() == count; };
}

// What the serializer adds after all blocks: it depends on the last line with any text, which lies in the
// last block whose form has any.
QString bodyEnd(const QList<TranscriptBlock> &blocks)
{
    for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
        const QString form = TranscriptBlockParser::serializeBlock(*block);
        if (!form.trimmed().isEmpty())
            return TranscriptBlockParser::serialize({*block}).sliced(form.size());
    }
    return {};
}

bool haveSameTurns(const QList<TranscriptBlock> &blocks, const QList<TranscriptBlock> &otherBlocks)
{
    return std::ranges::equal(blocks, otherBlocks, [](const TranscriptBlock &block, const TranscriptBlock &other) {
        return block.headingStyle == other.headingStyle && block.speaker == other.speaker;
    });
}

} // namespace

ParsedTranscriptBody::ParsedTranscriptBody(QString body)
    : m_body(std::move(body))
    , m_blocks(TranscriptBlockParser::parse(m_body))
    , m_blocksReadFromBody(true)
{
    locateBlocks();
}

bool ParsedTranscriptBody::vanishesWhenEmpty(const TranscriptBlock &block)
{
    return !block.speaker && block.text.view().trimmed().isEmpty()
        && block.headingStyle.kind() != TranscriptBlock::HeadingStyle::Kind::section;
}

void ParsedTranscriptBody::locateBlocks()
{
    // A body is written as its blocks, each on its own, joined by a blank line. Each block's form is compared
    // with the body where it would stand: the whole written body, made to compare, would hold a long meeting
    // once more. In a body written otherwise (blanks after a turn's text, more blank lines between turns), a form
    // is looked for past the blank space that reading passed over.
    const QStringView body(m_body);
    const auto standsAt = [&body](qsizetype position, QStringView piece) {
        return body.size() - position >= piece.size() && body.sliced(position, piece.size()) == piece;
    };
    QList<BlockPlace> places;
    places.reserve(m_blocks.size());
    m_places.reset();
    bool isWrittenForm = true;
    qsizetype position = 0;
    for (const TranscriptBlock &block : std::as_const(m_blocks)) {
        const QString form = TranscriptBlockParser::serializeBlock(block);
        const bool joined = places.isEmpty() || standsAt(position, blockSeparator);
        qsizetype start = places.isEmpty() ? position : position + blockSeparator.size();
        if (!joined || !standsAt(start, form)) {
            isWrittenForm = false;
            start = position;
            while (start < body.size() && body.at(start).isSpace())
                ++start;
            if (!standsAt(start, form))
                return;
        }
        places.append({.start = start, .size = form.size()});
        position = start + form.size();
    }
    m_isWrittenForm = isWrittenForm && body.sliced(position) == bodyEnd(m_blocks);
    m_places = std::move(places);
}

qsizetype ParsedTranscriptBody::formsEnd() const
{
    return m_places->isEmpty() ? 0 : m_places->last().start + m_places->last().size;
}

ParsedTranscriptBody::BlockTextEdit ParsedTranscriptBody::setBlockText(qsizetype blockID, const QString &text)
{
    const auto found = std::ranges::find(std::as_const(m_blocks), blockID, &TranscriptBlock::id);
    if (found == m_blocks.cend())
        return BlockTextEdit::noSuchBlock;
    const qsizetype index = found - m_blocks.cbegin();
    TranscriptBlock changed = *found;
    changed.text = text;
    const auto rewritten = [&] {
        QList<TranscriptBlock> blocks = m_blocks;
        blocks[index] = std::move(changed);
        return rewrite(std::move(blocks)) ? BlockTextEdit::textOnly : BlockTextEdit::turnsChanged;
    };
    if (!m_places)
        return rewritten();

    // Lines are read one by one, so the block's lines read alone as they read within the body, once written
    // as a body of its own, which keeps a last line that reading would trim into a heading. Unless the new text
    // holds a heading of its own, the other blocks stay as they are.
    const QString written = TranscriptBlockParser::serializeBlock(changed);
    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(TranscriptBlockParser::serialize({changed}));
    const bool staysOneBlock = reread.size() == 1 ? haveSameTurns(reread, {changed})
                                                  : reread.isEmpty() && vanishesWhenEmpty(changed);
    if (!staysOneBlock)
        return rewritten();

    keepBlocksApart();
    // The body's end follows the text as written.
    m_blocks[index].text = text;
    const QString bodyEndAfter = bodyEnd(m_blocks);
    m_blocks[index].text = reread.isEmpty() ? QString() : reread.first().text;
    // One new text: the shown transcript still holds the old one.
    QString before = std::exchange(m_body, writtenOut(index, written, bodyEndAfter));
    if (!std::exchange(m_blocksReadFromBody, false))
        m_spareBodies.keep(std::move(before));
    // A text that reads back as less than it is (a heading line that makes no block of its own) is written
    // in full this once; the next edit writes the block as it reads.
    if (TranscriptBlockParser::serializeBlock(m_blocks.at(index)) != written)
        m_places.reset();
    return BlockTextEdit::textOnly;
}

QString ParsedTranscriptBody::writtenOut(qsizetype index, const QString &written, const QString &bodyEnd)
{
    QList<BlockPlace> &places = *m_places;
    const QStringView body(m_body);
    QString next;
    if (m_isWrittenForm) {
        // What stands before the block's form and after it stays as it is.
        const BlockPlace place = places.at(index);
        const qsizetype end = place.start + place.size;
        const qsizetype formsEndBefore = formsEnd();
        next = spareBody(formsEndBefore - place.size + written.size() + bodyEnd.size());
        next.append(body.first(place.start)).append(written).append(body.sliced(end, formsEndBefore - end));
        places[index].size = written.size();
        for (qsizetype later = index + 1; later < places.size(); ++later)
            places[later].start += written.size() - place.size;
    } else {
        // The forms are joined as writing joins them, this once: every later edit changes its block's form alone.
        qsizetype size = bodyEnd.size();
        for (qsizetype position = 0; position < places.size(); ++position)
            size += (position == index ? written.size() : places.at(position).size)
                + (position > 0 ? blockSeparator.size() : 0);
        next = spareBody(size);
        for (qsizetype position = 0; position < places.size(); ++position) {
            if (position > 0)
                next.append(blockSeparator);
            const BlockPlace place = places.at(position);
            places[position].start = next.size();
            if (position == index) {
                next.append(written);
                places[position].size = written.size();
            } else {
                next.append(body.sliced(place.start, place.size));
            }
        }
        m_isWrittenForm = true;
    }
    next.append(bodyEnd);
    return next;
}

void ParsedTranscriptBody::keepBlocksApart()
{
    if (m_blocks.isDetached())
        return;
    // The shown turns still hold the blocks as they were. Changing the shared list would copy every turn of a long
    // meeting into memory handed out anew, at every key: spare blocks that nothing else holds are written instead.
    if (std::optional<QList<TranscriptBlock>> spare = m_spareBlocks.take(asMany(m_blocks.size()))) {
        std::ranges::copy(std::as_const(m_blocks), spare->begin());
        m_spareBlocks.keep(std::exchange(m_blocks, std::move(*spare)));
        return;
    }
    m_spareBlocks.keep(m_blocks);
    m_blocks.detach();
}

QString ParsedTranscriptBody::spareBody(qsizetype size)
{
    std::optional<QString> spare = m_spareBodies.take(withRoomFor(size));
    if (!spare) {
        QString body;
        body.reserve(roomFor(size));
        return body;
    }
    spare->resize(0);
    return std::move(*spare);
}

bool ParsedTranscriptBody::rewrite(QList<TranscriptBlock> blocks)
{
    m_body = TranscriptBlockParser::serialize(blocks);
    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(m_body);
    QList<TranscriptBlock> written = blocks;
    written.removeIf(&ParsedTranscriptBody::vanishesWhenEmpty);
    const bool readsBackAsGiven = haveSameTurns(reread, written) && reread.size() == written.size();
    if (readsBackAsGiven) {
        // The turns read back as they were given: each takes its text as read, and the emptied ones stay.
        qsizetype next = 0;
        for (qsizetype position = 0; position < blocks.size(); ++position) {
            TranscriptBlock &block = blocks[position];
            block.id = position;
            block.text = vanishesWhenEmpty(block) ? QString() : reread.at(next++).text;
        }
        m_blocks = std::move(blocks);
    } else {
        m_blocks = reread;
    }
    m_blocksReadFromBody = true;
    locateBlocks();
    return readsBackAsGiven;
}

bool ParsedTranscriptBody::wantsSpareBody(Ahead ahead) const
{
    // The body the blocks were read from never comes free while they are shown, nor does the first edit's until the
    // second replaces it: both of the first two edits want memory made for them, and the second comes too soon after
    // the first for a long meeting's to be made in between.
    const qsizetype wanted = ahead == Ahead::comingEdits && m_blocksReadFromBody ? 2 : 1;
    // The next key writes at least one character more.
    return m_spareBodies.freeCount(withRoomFor(m_body.size() + 1)) < wanted;
}

bool ParsedTranscriptBody::wantsSpareBlocks() const
{
    return !m_spareBlocks.hasFree(asMany(m_blocks.size()));
}

ParsedTranscriptBody::SpareMemory ParsedTranscriptBody::makeSpareMemory(qsizetype bodySize, qsizetype blockCount,
                                                                        const FaultIn &faultIn)
{
    SpareMemory memory;
    if (bodySize > 0) {
        memory.body.reserve(roomFor(bodySize));
        faultIn(memory.body.data(), memory.body.capacity() * qsizetype(sizeof(QChar)));
    }
    if (blockCount > 0) {
        memory.blocks.reserve(blockCount);
        faultIn(memory.blocks.data(), memory.blocks.capacity() * qsizetype(sizeof(TranscriptBlock)));
        memory.blocks.resize(blockCount);
    }
    return memory;
}

ParsedTranscriptBody::SpareMemory ParsedTranscriptBody::keepSpareMemory(SpareMemory memory)
{
    SpareMemory leftOver;
    const auto hasRoom = withRoomFor(m_body.size() + 1);
    if (hasRoom(memory.body))
        leftOver.body = m_spareBodies.offer(std::move(memory.body), hasRoom).value_or(QString());
    else
        leftOver.body = std::move(memory.body);
    // Blocks made for as many turns as there were: a split or a merge since makes them of no use.
    const auto fits = asMany(m_blocks.size());
    if (fits(memory.blocks))
        leftOver.blocks = m_spareBlocks.offer(std::move(memory.blocks), fits).value_or(QList<TranscriptBlock>());
    else
        leftOver.blocks = std::move(memory.blocks);
    return leftOver;
}
