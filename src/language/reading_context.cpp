/*
 * Manages the lifetime of a reading: the constructor binds the caller's program, which must
 * outlive the context, and the scanner is created on demand and freed by the destructor.
 */
#include "language/reading_context.h"

#include "language/parse_error.h"
#include "language/rule_scanner.h"

ReadingContext::ReadingContext(Program& program, const ReaderSettings& settings)
    : program(program), settings(settings)
{
    // Object 0 holds everything outside object declarations.
    if (program.objects.empty()) {
        OID object;
        object.identifier = TERM::constant("#defaultobject");
        program.objects.push_back(std::move(object));
    }
}

ReadingContext::~ReadingContext()
{
    // Still null when no parse ever asked for the scanner.
    if (scannerState)
        deleteRuleScanner(scannerState);
}

void ReadingContext::error(const std::string& message)
{
    parse_error(*this, message);
    ++parseErrors;
}

void* ReadingContext::makeScanner()
{
    scannerState = newRuleScanner(*this);
    return scannerState;
}
