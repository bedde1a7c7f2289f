#pragma once

#include <QString>
#include <QStringView>

// Short strings of many records, written end to end into blocks that they share. A QString of its own costs a
// heap block with its header and the allocator's rounding, 48 bytes for a five-letter time: the entries of a
// long supporting file (an id, a time and a line of text each, hundreds of thousands of them) took four times
// the file's size that way, a third of it in such overheads.
//
// Each string handed out is an ordinary QString: it keeps its block alive, and is copied out of it on its first
// change while the block is shared. A block lives as long as any string in it, so only records that are kept
// and let go together should be packed into one.
class PackedStrings {
public:
    // A string with the characters of `text`: in the block being filled when it is short, else a string of its
    // own.
    QString add(QStringView text);

private:
    QString m_block;
    char16_t *m_free = nullptr;
    qsizetype m_left = 0;
};
