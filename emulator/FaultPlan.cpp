/*
 * Builds planned faults and picks the one that meets each command. next counts the command per
 * operation code and in total, then returns a copy of the first listed fault whose window covers
 * that count. Faults are never consumed, so one keeps matching until its window passes, and clear
 * restarts all counting.
 */
#include "emulator/FaultPlan.h"

#include <algorithm>

namespace zd::emulator {

Fault Fault::checkCondition(std::optional<std::uint8_t> opcode, int nth, scsi::SenseData sense, int times)
{
    Fault fault;
    fault.opcode = opcode;
    fault.nth = nth;
    fault.times = times;
    fault.action = FaultAction::CheckCondition;
    fault.sense = sense;
    return fault;
}

Fault Fault::failedTransfer(std::optional<std::uint8_t> opcode, int nth, int times)
{
    Fault fault;
    fault.opcode = opcode;
    fault.nth = nth;
    fault.times = times;
    fault.action = FaultAction::TransferFailure;
    return fault;
}

Fault Fault::timeout(std::optional<std::uint8_t> opcode, int nth)
{
    // A timeout is built as a transfer failure with its action changed, so it takes the same
    // opcode and nth, with times left at 1.
    Fault fault = failedTransfer(opcode, nth);
    fault.action = FaultAction::Timeout;
    return fault;
}

Fault Fault::notReady() { return checkCondition(std::nullopt, 1, scsi::SenseData::make(scsi::sense::kNotReady, 0x04, 0x00), 0); }
Fault Fault::mediumNotPresent() { return checkCondition(std::nullopt, 1, scsi::SenseData::make(scsi::sense::kNotReady, 0x3A, 0x00), 0); }

Fault Fault::deviceGone()
{
    Fault fault = failedTransfer(std::nullopt, 1, 0);
    fault.action = FaultAction::DeviceGone;
    return fault;
}

Fault Fault::shortData(std::uint8_t opcode, std::size_t length, int nth)
{
    Fault fault;
    fault.opcode = opcode;
    fault.nth = nth;
    fault.action = FaultAction::ShortData;
    fault.length = length;
    return fault;
}

Fault Fault::replaceData(std::uint8_t opcode, std::vector<std::uint8_t> data, int nth)
{
    Fault fault;
    fault.opcode = opcode;
    fault.nth = nth;
    fault.action = FaultAction::ReplaceData;
    fault.data = std::move(data);
    return fault;
}

void FaultPlan::add(Fault fault) { m_faults.push_back(std::move(fault)); }

void FaultPlan::clear()
{
    m_faults.clear();
    m_counts.clear();
    m_total = 0;
}

int FaultPlan::countOf(std::uint8_t opcode) const
{
    auto found = std::find_if(m_counts.begin(), m_counts.end(), [&](Counts const& c) { return c.opcode == opcode; });
    return found == m_counts.end() ? 0 : found->count;
}

std::optional<Fault> FaultPlan::next(std::uint8_t opcode)
{
    ++m_total;
    auto found = std::find_if(m_counts.begin(), m_counts.end(), [&](Counts const& c) { return c.opcode == opcode; });
    if (found == m_counts.end())
        m_counts.push_back({ opcode, 1 });
    else
        ++found->count;

    // Faults are tried in the order they were added, so the earlier one wins where windows
    // overlap.
    for (auto const& fault : m_faults) {
        if (fault.opcode && *fault.opcode != opcode)
            continue;
        // A fault tied to an opcode counts only commands of that code; one without an opcode
        // counts every command. Example: nth 3 with times 2 matches the 3rd and 4th such commands;
        // with times 0 it matches the 3rd and every one after.
        int position = fault.opcode ? countOf(opcode) : m_total;
        bool started = position >= fault.nth;
        bool within = fault.times == 0 || position < fault.nth + fault.times;
        if (started && within)
            return fault;
    }
    return std::nullopt;
}

}
