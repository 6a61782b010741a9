/*
 * Reads and writes text lines on a buffered stream and finds a line by number without scanning
 * from the start each time. FindLineBounds measures the line at the current position and leaves
 * the position behind it; ReadLine and SeekLine build on this. SeekLine fills line_index_, a flat
 * array of (line, offset) pairs, as far as a request needs, and later requests start from the
 * nearest pair at or below. Reset discards the index, since its offsets belong to the old content.
 */
#include "net/text_stream.h"

#include <algorithm>

TIpAnsiTextStream::TIpAnsiTextStream(TStream* stream) : TIpBufferedStream(stream) { InitLineIndex(); }

TIpAnsiTextStream::TIpAnsiTextStream() { InitLineIndex(); }

void TIpAnsiTextStream::Reset() {
  TIpBufferedStream::Reset();
  InitLineIndex();
}

void TIpAnsiTextStream::InitLineIndex() {
  line_index_.clear();  // (re)filled by the first SeekLine
  last_pair_slot_ = 0;  // pair (0, 0)
  index_step_ = 1;
  line_count_ = -1;
  current_line_ = 0;
  current_offset_ = 0;
}

TIpAnsiTextStream::LineBounds TIpAnsiTextStream::FindLineBounds(std::string* text) {
  LineBounds b;
  b.start = Position();
  switch (LineTerminator) {
    case ltNone: {
      b.end = Seek(b.start + FixedLineLength, TSeekOrigin::soBeginning);
      b.length = b.end - b.start;
      if (text != nullptr) {
        Seek(b.start, TSeekOrigin::soBeginning);
        text->resize(static_cast<size_t>(b.length));
        Read(text->data(), b.length);
      }
      return b;
    }
    case ltCR:
    case ltLF:
    case ltCRLF:
    case ltOther: {
      char term = LineTerminator == ltCR ? '\r' : LineTerminator == ltOther ? LineTermChar : '\n';
      bool found = ScanTo(term, text);
      b.end = Position();
      b.length = b.end - b.start;
      if (found) {
        // With ltCRLF, "ab\r\n" at offset 0 gives b.end 4; the length drops to 3 here for the LF
        // and to 2 below for the CR.
        --b.length;
        // A lone LF has length 0 here; without the test, b.end - 2 would lie before the start of
        // this line.
        if (LineTerminator == ltCRLF && b.length > 0) {
          // CR LF: the CR belongs to the terminator.
          bool cr = text != nullptr ? (!text->empty() && text->back() == '\r') : false;
          if (text == nullptr) {
            char ch = 0;
            Seek(b.end - 2, TSeekOrigin::soBeginning);
            ReadChar(ch);
            cr = ch == '\r';
            // ReadChar stopped before the LF, so the position has to return to the end of the
            // line.
            Seek(b.end, TSeekOrigin::soBeginning);
          }
          if (cr) {
            --b.length;
            if (text != nullptr) text->pop_back();
          }
        }
      }
      return b;
    }
  }
  throw EIpBaseException("Invalid line terminator");
}

void TIpAnsiTextStream::ReadLine(std::string& line) {
  line.clear();
  if (Stream() == nullptr) return;
  FindLineBounds(&line);
  // A short record is padded: 7 bytes with a width of 10 get 3 spaces.
  if (LineTerminator == ltNone && static_cast<int64_t>(line.size()) < FixedLineLength)
    line.append(static_cast<size_t>(std::max<int32_t>(FixedLineLength, 0)) - line.size(), ' ');
}

void TIpAnsiTextStream::WriteLine(std::string_view text) {
  if (Stream() == nullptr) return;
  switch (LineTerminator) {
    case ltNone: {
      size_t width = static_cast<size_t>(std::max<int32_t>(FixedLineLength, 0));
      std::string record(text.substr(0, width));
      record.resize(width, ' ');
      WriteBuffer(record.data(), static_cast<int64_t>(record.size()));
      return;
    }
    case ltCR:
    case ltLF:
    case ltCRLF:
    case ltOther: {
      if (!text.empty()) WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
      switch (LineTerminator) {
        case ltCR: WriteBuffer("\r", 1); break;
        case ltLF: WriteBuffer("\n", 1); break;
        case ltCRLF: WriteBuffer("\r\n", 2); break;
        default: WriteBuffer(&LineTermChar, 1); break;
      }
      return;
    }
  }
  throw EIpBaseException("Invalid line terminator");
}

void TIpAnsiTextStream::AddIndexPair(int32_t line, int64_t offset) {
  if (last_pair_slot_ + 2 >= kIndexSlots) {
    // Full: keep every second pair and double the step.
    int pairs = last_pair_slot_ / 2 + 1;
    int kept = 0;
    for (int p = 0; p < pairs; p += 2, ++kept) {
      line_index_[2 * kept] = line_index_[2 * p];
      line_index_[2 * kept + 1] = line_index_[2 * p + 1];
    }
    last_pair_slot_ = 2 * (kept - 1);
    index_step_ *= 2;
  }
  last_pair_slot_ += 2;
  line_index_[last_pair_slot_] = line;
  line_index_[last_pair_slot_ + 1] = offset;
}

// Moves to the start of line n, counted from 0, and returns the line reached, which is smaller
// than n when the stream has fewer lines.
int32_t TIpAnsiTextStream::SeekLine(int32_t n) {
  if (Stream() == nullptr) return 0;
  if (line_index_.empty()) line_index_.assign(kIndexSlots, 0);  // the pair (0, 0) first
  if (n == current_line_) {
    // Reading lines moves the position without touching current_line_, so the seek is needed even
    // for the same line.
    Seek(current_offset_, TSeekOrigin::soBeginning);
    return n;
  }
  if (n <= 0) {
    Seek(0, TSeekOrigin::soBeginning);
    current_line_ = 0;
    current_offset_ = 0;
    return 0;
  }
  if (line_count_ >= 0 && line_count_ < n) {
    current_offset_ = Seek(0, TSeekOrigin::soEnd);
    current_line_ = line_count_;
    return line_count_;
  }

  if (line_index_[last_pair_slot_] < n && line_count_ < 0) {
    // Scan forward from the last pair, adding a pair every index_step_ lines.
    int32_t line = static_cast<int32_t>(line_index_[last_pair_slot_]);
    Seek(line_index_[last_pair_slot_ + 1], TSeekOrigin::soBeginning);
    for (;;) {
      bool ended = false;
      int64_t offset = Position();
      for (int32_t i = 0; i < index_step_; ++i) {
        if (AtEnd()) {
          ended = true;
          break;
        }
        LineBounds b = FindLineBounds(nullptr);
        ++line;
        offset = b.end;
        // A line that reaches the end is the last: with ltLF, "a\nb\n" counts 2 lines, not an
        // empty third.
        if (b.end >= KnownSize()) {
          ended = true;
          break;
        }
      }
      if (ended) {
        line_count_ = line;
        break;
      }
      AddIndexPair(line, offset);
      if (line >= n) break;
    }
  }

  // The last pair at or below N.
  int lo = 0;
  int hi = last_pair_slot_;
  int found = 0;
  while (lo <= hi) {
    // Clearing the lowest bit lands on the line number of a pair: slots 0 and 6 give 3, then 2.
    int probe = ((lo + hi) / 2) & ~1;
    if (line_index_[probe] <= n) {
      found = probe;
      if (line_index_[probe] == n) break;
      lo = probe + 2;
    } else {
      hi = probe - 2;
    }
  }
  if (line_index_[found] == n) {
    current_line_ = n;
    current_offset_ = line_index_[found + 1];
    Seek(current_offset_, TSeekOrigin::soBeginning);
    return n;
  }
  int32_t line = static_cast<int32_t>(line_index_[found]);
  int64_t offset = line_index_[found + 1];
  Seek(offset, TSeekOrigin::soBeginning);
  while (line < n && (line_count_ < 0 || line < line_count_) && !AtEnd()) {
    offset = FindLineBounds(nullptr).end;
    ++line;
  }
  current_line_ = line;
  current_offset_ = offset;
  Seek(offset, TSeekOrigin::soBeginning);
  return line;
}
