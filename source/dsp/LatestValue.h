#pragma once

#include <array>
#include <atomic>

namespace gloomwick::dsp
{

//==============================================================================
/** Hands the latest of a series of values from one thread to another without
    locks or allocation: three slots, one being written, one being read and one
    in between, swapped atomically (a triple buffer).

    The writer fills `toWrite()` and calls `publish()`; the reader calls
    `fetch()`, which returns true when a newer value has arrived, and then reads
    `current()`. Values published while the reader did not look are skipped:
    only the latest counts. One writer thread and one reader thread at a time.
*/
template <typename Value>
class LatestValue
{
public:
    /** Writer: the slot to fill before publish(). */
    Value& toWrite() noexcept { return slots[(std::size_t) writeIndex]; }

    /** Writer: makes the filled slot the latest value. */
    void publish() noexcept
    {
        writeIndex = middle.exchange (writeIndex | freshBit, std::memory_order_acq_rel) & indexMask;
    }

    /** Reader: takes the latest value if one arrived since the last fetch. */
    bool fetch() noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshBit) == 0)
            return false;
        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & indexMask;
        return true;
    }

    /** Reader: the value taken by the last successful fetch. */
    const Value& current() const noexcept { return slots[(std::size_t) readIndex]; }

private:
    static constexpr int indexMask = 3, freshBit = 4;

    std::array<Value, 3> slots {};
    int writeIndex = 0, readIndex = 1;
    std::atomic<int> middle { 2 };
};

} // namespace gloomwick::dsp
