// Standard output in whole lines; see standard_output.h.
//
// The text not yet written is kept in blocks of BLOCK_SIZE bytes: the first
// from `pendingStart` on, the others from their beginning, the last (the put
// area) up to pptr().  Only the last block can hold a line end: a block gets
// a successor only once it is full, and then everything up to its last line
// end has been written.  So the last line end of the pending text is found
// by scanning the last block, and each byte is scanned once: `scanned`
// marks where the part of the last block known to have no line end ends.
//
// Printing "{a, b}\nDiagnosis: x" into blocks of 8 bytes: the block fills
// with "{a, b}\nD", whose last line end lets "{a, b}\n" be written; "D"
// moves to the beginning of the block, which fills with "Diagnosi" and has
// no line end: "s: x" goes into a second block.  A flush then finds no line
// end in "s: x" and writes nothing; memory running out drops
// "Diagnosis: x"; the normal end of the run writes it.
#include "representation/standard_output.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t BLOCK_SIZE = 8192;

// Writes [from, to) to standard output; false when a write failed (errno
// tells why).
bool writeToStandardOutput(const char* from, const char* to)
{
    while (from < to) {
        const ssize_t written = ::write(STDOUT_FILENO, from, static_cast<std::size_t>(to - from));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        from += written;
    }
    return true;
}

class WholeLineBuffer final : public std::streambuf {
public:
    WholeLineBuffer()
    {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(BLOCK_SIZE));
        restart();
    }

    // Writes the pending text up to its last line end.
    bool writeWholeLines()
    {
        if (failed)
            return false;
        char* const lineEnd = lastLineEnd();
        if (lineEnd == nullptr)
            return true;
        if (!writeUpTo(lineEnd + 1))
            return false;
        if (pendingStart == pptr())
            restart();
        return true;
    }

    // Writes all the pending text, an unfinished line too.
    bool writeEverything()
    {
        if (failed)
            return false;
        if (!writeUpTo(pptr()))
            return false;
        restart();
        return true;
    }

    // Drops the unfinished line.  When standard output already holds the
    // beginning of a line (a question written out for its answer), that
    // line is ended, so that standard output still holds whole lines.
    void dropUnfinishedLine()
    {
        writeWholeLines();
        restart();
        if (lineBegun && !failed) {
            static const char lineEnd[] = "\n";
            failed = !writeText(lineEnd, lineEnd + 1);
        }
    }

protected:
    int_type overflow(int_type character) override
    {
        if (failed)
            return traits_type::eof();
        if (pptr() == epptr()) {
            if (char* const lineEnd = lastLineEnd(); lineEnd != nullptr && !writeUpTo(lineEnd + 1))
                return traits_type::eof();
            // What is left pending is the beginning of a line.  When it is
            // short, it moves to the beginning of its block, so that the
            // next write is one block of text in one go; at least half a
            // block of new text comes before the next move.  A longer one
            // goes on in a new block.
            if (blocks.size() == 1 && static_cast<std::size_t>(pptr() - pendingStart) <= BLOCK_SIZE / 2) {
                const std::size_t pending = static_cast<std::size_t>(pptr() - pendingStart);
                char* const block = blocks.front().get();
                std::memmove(block, pendingStart, pending);
                setp(block, block + BLOCK_SIZE);
                pbump(static_cast<int>(pending));
                pendingStart = block;
                scanned = pptr();
            } else {
                std::unique_ptr<char[]> block =
                    spare ? std::move(spare) : std::make_unique_for_overwrite<char[]>(BLOCK_SIZE);
                blocks.push_back(std::move(block));
                setp(blocks.back().get(), blocks.back().get() + BLOCK_SIZE);
                scanned = pbase();
            }
        }
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
        return character;
    }

    int sync() override { return writeWholeLines() ? 0 : -1; }

private:
    // The last line end of the pending text, or null.
    char* lastLineEnd()
    {
        const std::string_view unscanned(scanned, static_cast<std::size_t>(pptr() - scanned));
        const std::size_t position = unscanned.rfind('\n');
        char* const lineEnd = position == std::string_view::npos ? nullptr : scanned + position;
        scanned = pptr();
        return lineEnd;
    }

    // Writes the pending text up to `end`, a position in the last block; the
    // pending text then starts there.  On a failed write nothing stays
    // pending, and every later write fails too.
    bool writeUpTo(char* end)
    {
        bool written = true;
        for (std::size_t i = 0; i + 1 < blocks.size() && written; ++i)
            written = writeText(i == 0 ? pendingStart : blocks[i].get(), blocks[i].get() + BLOCK_SIZE);
        if (written)
            written = writeText(blocks.size() == 1 ? pendingStart : pbase(), end);
        if (!written) {
            failed = true;
            restart();
            return false;
        }
        if (blocks.size() > 1) {
            std::swap(blocks.front(), blocks.back());
            spare = std::move(blocks.back());
            blocks.resize(1);
        }
        pendingStart = end;
        return true;
    }

    // Writes [from, to) to standard output and notes whether the text written
    // so far ends inside a line.
    bool writeText(const char* from, const char* to)
    {
        if (from == to)
            return true;
        if (!writeToStandardOutput(from, to))
            return false;
        lineBegun = to[-1] != '\n';
        return true;
    }

    // Nothing pending: the put area is the first block, empty.
    void restart()
    {
        blocks.resize(1);
        char* const block = blocks.front().get();
        setp(block, block + BLOCK_SIZE);
        pendingStart = scanned = block;
    }

    std::vector<std::unique_ptr<char[]>> blocks;
    // A block given back by the pending text, for its next new block.
    std::unique_ptr<char[]> spare;
    char* pendingStart = nullptr;
    char* scanned = nullptr;
    bool failed = false;
    // Whether standard output ends inside a line: only an unfinished line
    // written on purpose (`writeEverything`) leaves it so.
    bool lineBegun = false;
};

// Never destroyed: std::cout is flushed once more as the process ends.
WholeLineBuffer* standardOutput = nullptr;

} // namespace

void writeStandardOutputInWholeLines()
{
    if (standardOutput != nullptr)
        return;
    standardOutput = new WholeLineBuffer;
    std::cout.rdbuf(standardOutput);
}

void flushUnfinishedLine(std::ostream& out)
{
    out.flush();
    if (standardOutput != nullptr && out.rdbuf() == standardOutput && !standardOutput->writeEverything())
        out.setstate(std::ios::badbit);
}

void dropUnfinishedLine()
{
    if (standardOutput != nullptr)
        standardOutput->dropUnfinishedLine();
}
