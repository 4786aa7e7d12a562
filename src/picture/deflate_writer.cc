/*
 * Turns a range of literals and matches into one deflate block, or a run of stored ones, choosing
 * the form by counting bits before writing any. writeBlock counts the symbols, derives two
 * candidate sets of code lengths, from the plain counts and from evened ones, and prices each
 * together with the tree that describes it. The cheaper set then competes with the fixed codes and
 * with the raw bytes. The pricing helpers and the writing helpers have to agree on what is sent,
 * since the choice rests on the computed sizes. All output goes through BitWriter, whose position
 * within the last byte carries over from one block to the next.
 */
#include "picture/deflate_writer.h"

extern "C" {
#include <zopfli/symbols.h>
#include <zopfli/tree.h>
#include <zopfli/util.h>
}

#include <algorithm>
#include <array>
#include <limits>

namespace picture {

namespace {

constexpr std::size_t kLiteralLengthSymbols = ZOPFLI_NUM_LL;
constexpr std::size_t kDistanceSymbols = ZOPFLI_NUM_D;
constexpr std::size_t kCodeLengthSymbols = 19;
constexpr int kMaxCodeBits = 15;
// Each of these lengths is sent in a 3-bit field, so 7 is the largest that fits.
constexpr int kMaxCodeLengthBits = 7;
constexpr unsigned kEndOfBlock = 256;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kFixedCodes = 1;
// The most a stored block's 16-bit length field can hold.
constexpr std::size_t kMostStoredBytes = 65535;
constexpr std::uint32_t kDynamicCodes = 2;
// The code length symbols that repeat: the previous length 3-6 times, a zero 3-10 times,
// a zero 11-138 times; with their extra bits.
constexpr std::uint8_t kRepeatPrevious = 16;
constexpr std::uint8_t kRepeatZero = 17;
constexpr std::uint8_t kRepeatZeroLong = 18;
constexpr std::array<int, kCodeLengthSymbols> kExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which the code length code's own lengths are sent.
constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder{
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

using LiteralLengths = std::array<unsigned, kLiteralLengthSymbols>;
using Distances = std::array<unsigned, kDistanceSymbols>;

// One symbol of the code length alphabet and the value of its extra bits.
struct LengthSymbol {
  std::uint8_t symbol;
  // The run length less the shortest run its symbol stands for; 0 for a plain length.
  std::uint8_t extra;
};

// The literal/length and distance code lengths as sent: the two lists one after the other,
// each without its unused tail, in the code length alphabet.
struct Tree {
  // At least 257, so that the end of block symbol is always covered.
  std::size_t literalLengthCount = 0;
  std::size_t distanceCount = 0;
  std::vector<LengthSymbol> symbols;
  // Indexed by symbol, not in the order sent.
  std::array<unsigned, kCodeLengthSymbols> lengths{};
  // How many entries of kCodeLengthOrder are sent, at least 4.
  std::size_t lengthCount = 0;
  // The size of everything writeTree puts out: the three counts, the code length code and the
  // coded lengths. The block's own 3-bit header is not in it.
  std::size_t bits = 0;
};

// The lengths in the code length alphabet, with the chosen kinds of repeat.
std::vector<LengthSymbol> runLengths(const std::vector<unsigned>& lengths, bool previous,
                                     bool zeros, bool longZeros) {
  std::vector<LengthSymbol> out;
  for (std::size_t i = 0; i < lengths.size();) {
    const unsigned length = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == length) ++run;
    i += run;
    if (length == 0) {
      // Takes the longest repeats first and leaves the remainder to the steps below. With every
      // kind allowed, 140 zeros become one repeat of 138 (extra value 127) and two plain zeros.
      while (longZeros && run >= 11) {
        const std::size_t n = std::min<std::size_t>(run, 138);
        out.push_back({kRepeatZeroLong, static_cast<std::uint8_t>(n - 11)});
        run -= n;
      }
      while (zeros && run >= 3) {
        const std::size_t n = std::min<std::size_t>(run, 10);
        out.push_back({kRepeatZero, static_cast<std::uint8_t>(n - 3)});
        run -= n;
      }
    }
    // A repeat needs a length before it to copy, so the first of the run is sent plainly and at
    // least three must follow. A run of eight 5s becomes a 5, a repeat of six and another 5. Zeros
    // come here too when the zero repeats are off or left some over.
    if (previous && run >= 4) {
      out.push_back({static_cast<std::uint8_t>(length), 0});
      --run;
      while (run >= 3) {
        const std::size_t n = std::min<std::size_t>(run, 6);
        out.push_back({kRepeatPrevious, static_cast<std::uint8_t>(n - 3)});
        run -= n;
      }
    }
    for (; run > 0; --run) out.push_back({static_cast<std::uint8_t>(length), 0});
  }
  return out;
}

// Deflate's inflaters want a complete code: one used symbol gets a second beside it.
template <std::size_t N>
void completeCode(std::array<unsigned, N>& lengths) {
  // With no symbol used, as for the distances of a block of literals alone, the first two symbols
  // get codes. With only symbol 5 used, symbols 0 and 5 do. Two codes of one bit fill the code
  // space exactly.
  std::size_t used = 0;
  for (const unsigned length : lengths) used += length != 0;
  if (used >= 2) return;
  // One code of one bit each: the used symbol (if any) and the first unused ones.
  for (std::size_t i = 0; i < N; ++i) {
    if (lengths[i] != 0) {
      lengths[i] = 1;
    } else if (used < 2) {
      lengths[i] = 1;
      ++used;
    }
  }
}

template <std::size_t N>
std::array<unsigned, N> codeLengths(const std::array<std::size_t, N>& counts, int maxBits) {
  std::array<unsigned, N> lengths{};
  ZopfliCalculateBitLengths(counts.data(), N, maxBits, lengths.data());
  completeCode(lengths);
  return lengths;
}

// The counts evened out where that lets the code lengths repeat: a stretch of counts
// near one another takes their mean, so that their lengths come out equal and are sent
// as one repeat. Runs that repeat already (five zeros, seven equal counts) and the unused
// tail stay as they are; a stretch of zeros stays zeros.
template <std::size_t N>
std::array<std::size_t, N> evenedForRepeats(std::array<std::size_t, N> counts) {
  // Trailing zeros are left out of the evening, because filling them would lengthen the list of
  // lengths that has to be sent.
  std::size_t n = N;
  while (n > 0 && counts[n - 1] == 0) --n;
  if (n == 0) return counts;
  std::array<bool, N> repeats{};
  std::size_t runStart = 0;
  // The step at i == n closes the last run; it must not read counts[n], which may lie past the
  // array.
  for (std::size_t i = 1; i <= n; ++i) {
    if (i < n && counts[i] == counts[runStart]) continue;
    const std::size_t run = i - runStart;
    if ((counts[runStart] == 0 && run >= 5) || (counts[runStart] != 0 && run >= 7)) {
      std::fill(repeats.begin() + static_cast<long>(runStart),
                repeats.begin() + static_cast<long>(i), true);
    }
    runStart = i;
  }
  auto near = [](std::size_t a, std::size_t b) { return (a > b ? a - b : b - a) < 4; };
  std::size_t stretch = 0;
  std::size_t sum = 0;
  // What the counts of a stretch are compared with. It stays fixed while the stretch grows, so
  // slowly drifting counts end the stretch instead of pulling the level along.
  std::size_t level = counts[0];
  for (std::size_t i = 0; i <= n; ++i) {
    if (i == n || repeats[i] || !near(counts[i], level)) {
      if (stretch >= 4 || (stretch >= 3 && sum == 0)) {
        // The rounded mean, but at least 1 if anything in the stretch was counted: a used symbol
        // whose count fell to zero would get no code. Counts 10, 12, 11, 9 become four 11s, while
        // 1, 0, 0, 0 become four 1s, which gives unused symbols codes as well.
        const std::size_t mean =
            sum == 0 ? 0 : std::max<std::size_t>(1, (sum + stretch / 2) / stretch);
        std::fill(counts.begin() + static_cast<long>(i - stretch),
                  counts.begin() + static_cast<long>(i), mean);
      }
      stretch = 0;
      sum = 0;
      if (i + 3 < n) {
        // A new stretch starts at i, with the rounded mean of the next four counts as its level,
        // so one odd count at its start weighs less.
        level = (counts[i] + counts[i + 1] + counts[i + 2] + counts[i + 3] + 2) / 4;
      } else {
        level = i < n ? counts[i] : 0;
      }
    }
    ++stretch;
    if (i < n) sum += counts[i];
  }
  return counts;
}

// The tree sent in the fewest bits, of the eight ways to repeat lengths.
Tree smallestTree(const LiteralLengths& literalLengths, const Distances& distances) {
  Tree tree;
  tree.literalLengthCount = kLiteralLengthSymbols;
  while (tree.literalLengthCount > kEndOfBlock + 1 &&
         literalLengths[tree.literalLengthCount - 1] == 0)
    --tree.literalLengthCount;
  tree.distanceCount = kDistanceSymbols;
  while (tree.distanceCount > 1 && distances[tree.distanceCount - 1] == 0) --tree.distanceCount;
  std::vector<unsigned> lengths(literalLengths.begin(),
                                literalLengths.begin() + tree.literalLengthCount);
  // Joined before the repeats are sought, so a run may continue from the last literal/length code
  // into the first distance code.
  lengths.insert(lengths.end(), distances.begin(), distances.begin() + tree.distanceCount);

  tree.bits = std::numeric_limits<std::size_t>::max();
  // Each bit of `way` allows one kind of repeat. All eight are priced because a repeat symbol that
  // is rarely used also costs space in the code length code, and may cost more than it saves. On a
  // tie the earlier way stays.
  for (int way = 0; way < 8; ++way) {
    std::vector<LengthSymbol> symbols = runLengths(lengths, way & 1, way & 2, way & 4);
    std::array<std::size_t, kCodeLengthSymbols> counts{};
    for (const LengthSymbol& s : symbols) ++counts[s.symbol];
    const auto codeLengthLengths = codeLengths(counts, kMaxCodeLengthBits);
    // Lengths are sent in kCodeLengthOrder, so only zeros at the end of that order can be dropped,
    // not those at the end of the alphabet.
    std::size_t sent = kCodeLengthSymbols;
    while (sent > 4 && codeLengthLengths[kCodeLengthOrder[sent - 1]] == 0) --sent;
    // The three count fields, then 3 bits for each code length sent.
    std::size_t bits = 5 + 5 + 4 + 3 * sent;
    for (std::size_t s = 0; s < kCodeLengthSymbols; ++s) {
      bits += counts[s] * (codeLengthLengths[s] + static_cast<unsigned>(kExtraBits[s]));
    }
    if (bits < tree.bits) {
      tree.bits = bits;
      tree.symbols = std::move(symbols);
      tree.lengths = codeLengthLengths;
      tree.lengthCount = sent;
    }
  }
  return tree;
}

void writeTree(const Tree& tree, BitWriter& out) {
  // The counts go out less their smallest values, as the inflater adds them back: 257
  // literal/length codes are sent as 0.
  out.put(static_cast<std::uint32_t>(tree.literalLengthCount - (kEndOfBlock + 1)), 5);
  out.put(static_cast<std::uint32_t>(tree.distanceCount - 1), 5);
  out.put(static_cast<std::uint32_t>(tree.lengthCount - 4), 4);
  for (std::size_t i = 0; i < tree.lengthCount; ++i) out.put(tree.lengths[kCodeLengthOrder[i]], 3);
  std::array<unsigned, kCodeLengthSymbols> codes{};
  ZopfliLengthsToSymbols(tree.lengths.data(), kCodeLengthSymbols, kMaxCodeLengthBits, codes.data());
  for (const LengthSymbol& s : tree.symbols) {
    out.putCode(codes[s.symbol], static_cast<int>(tree.lengths[s.symbol]));
    if (kExtraBits[s.symbol] != 0) out.put(s.extra, kExtraBits[s.symbol]);
  }
}

void fixedCodeLengths(LiteralLengths& literalLengths, Distances& distances) {
  // All 288 symbols need a length, even those no block uses, since canonical codes are numbered
  // from how many codes there are of each length. Leaving out the last two would shift every 9-bit
  // code.
  for (std::size_t i = 0; i < kLiteralLengthSymbols; ++i) {
    literalLengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  }
  distances.fill(5);
}

template <std::size_t N>
std::size_t symbolBits(const std::array<std::size_t, N>& counts,
                       const std::array<unsigned, N>& lengths) {
  std::size_t bits = 0;
  for (std::size_t i = 0; i < N; ++i) bits += counts[i] * lengths[i];
  return bits;
}

// The length and distance extra bits, the same in every coded block.
std::size_t extraBits(const ZopfliLZ77Store& store, std::size_t from, std::size_t to) {
  std::size_t bits = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (store.dists[i] == 0) continue;
    bits += static_cast<std::size_t>(ZopfliGetLengthExtraBits(store.litlens[i]) +
                                     ZopfliGetDistExtraBits(store.dists[i]));
  }
  return bits;
}

// Codes are rebuilt from the lengths alone, just as the inflater does, so these must be the same
// lengths that writeTree sent or the fixed ones.
void writeSymbols(const ZopfliLZ77Store& store, std::size_t from, std::size_t to,
                  const LiteralLengths& literalLengths, const Distances& distances,
                  BitWriter& out) {
  LiteralLengths literalCodes{};
  Distances distanceCodes{};
  ZopfliLengthsToSymbols(literalLengths.data(), kLiteralLengthSymbols, kMaxCodeBits,
                         literalCodes.data());
  ZopfliLengthsToSymbols(distances.data(), kDistanceSymbols, kMaxCodeBits, distanceCodes.data());
  auto put = [&](unsigned symbol) {
    out.putCode(literalCodes[symbol], static_cast<int>(literalLengths[symbol]));
  };
  for (std::size_t i = from; i < to; ++i) {
    const int length = store.litlens[i];
    const int distance = store.dists[i];
    // Distance 0 marks a literal, whose byte value is its own symbol.
    if (distance == 0) {
      put(static_cast<unsigned>(length));
      continue;
    }
    // The order is set by the format: length code, its extra bits, distance code, its extra bits.
    // A match of 12 bytes at distance 6 is symbol 265 with extra bit 1, then distance symbol 4
    // with extra bit 1.
    put(static_cast<unsigned>(ZopfliGetLengthSymbol(length)));
    out.put(static_cast<std::uint32_t>(ZopfliGetLengthExtraBitsValue(length)),
            ZopfliGetLengthExtraBits(length));
    const auto d = static_cast<std::size_t>(ZopfliGetDistSymbol(distance));
    out.putCode(distanceCodes[d], static_cast<int>(distances[d]));
    out.put(static_cast<std::uint32_t>(ZopfliGetDistExtraBitsValue(distance)),
            ZopfliGetDistExtraBits(distance));
  }
  put(kEndOfBlock);
}

// The bytes as they are, in stored blocks of at most 65,535 bytes.
void writeStored(const std::uint8_t* bytes, std::size_t size, bool final, BitWriter& out) {
  std::size_t done = 0;
  // The body runs at least once, so empty input still gives a block. For 70,000 bytes it writes
  // 65,535 and then 4,465, and only the second can carry the final bit.
  do {
    const std::size_t n = std::min(kMostStoredBytes, size - done);
    out.put(final && done + n == size ? 1 : 0, 1);
    out.put(kStored, 2);
    out.alignToByte();
    out.put(static_cast<std::uint32_t>(n), 16);
    // The length's complement, which the format requires after the length as a check.
    out.put(static_cast<std::uint32_t>(~n & 0xFFFF), 16);
    for (std::size_t i = 0; i < n; ++i) out.put(bytes[done + i], 8);
    done += n;
  } while (done < size);
}

// What stored blocks of `size` bytes take, in bits, at the most padding.
std::size_t storedBits(std::size_t size) {
  const std::size_t blocks =
      std::max<std::size_t>(1, (size + kMostStoredBytes - 1) / kMostStoredBytes);
  // For each block, 3 header bits, up to 7 of padding and two 16-bit length fields. The true
  // padding depends on where the stream stands, so this is an upper bound.
  return blocks * (3 + 7 + 32) + size * 8;
}

}  // namespace

void BitWriter::alignToByte() {
  // Marks the last byte as full, so the next bit opens a new one; the bits skipped stay zero.
  // Already at a byte boundary, it changes nothing.
  used_ = 8;
}

// Bits go in lowest first, filling each byte from its lowest bit up. With `bits` 0 nothing is
// written, which lets symbols without extra bits pass through.
void BitWriter::put(std::uint32_t value, int bits) {
  for (int i = 0; i < bits; ++i) {
    if (used_ == 8) {
      bytes_.push_back(0);
      used_ = 0;
    }
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | ((value >> i) & 1) << used_);
    ++used_;
  }
}

// Deflate packs Huffman codes from their highest bit, the reverse of every other field, so they
// must not go through put whole.
void BitWriter::putCode(std::uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) put(code >> i & 1, 1);
}

void writeBlock(const ZopfliLZ77Store& store, std::size_t from, std::size_t to, bool final,
                BitWriter& out) {
  std::array<std::size_t, kLiteralLengthSymbols> literalCounts{};
  std::array<std::size_t, kDistanceSymbols> distanceCounts{};
  ZopfliLZ77GetHistogram(&store, from, to, literalCounts.data(), distanceCounts.data());
  // The end symbol is not an entry of the store, but writeSymbols puts one after the entries;
  // without this count it might have no code.
  literalCounts[kEndOfBlock] = 1;
  LiteralLengths literalLengths = codeLengths(literalCounts, kMaxCodeBits);
  Distances distances = codeLengths(distanceCounts, kMaxCodeBits);
  Tree tree = smallestTree(literalLengths, distances);
  std::size_t dynamicBits =
      tree.bits + symbolBits(literalCounts, literalLengths) + symbolBits(distanceCounts, distances);
  // Lengths from evened counts may cost a few more bits in the data and save more in the
  // tree.
  const LiteralLengths evenLiteralLengths =
      codeLengths(evenedForRepeats(literalCounts), kMaxCodeBits);
  const Distances evenDistances = codeLengths(evenedForRepeats(distanceCounts), kMaxCodeBits);
  Tree evenTree = smallestTree(evenLiteralLengths, evenDistances);
  // Priced with the true counts, not the evened ones, since those are the symbols that will be
  // written.
  const std::size_t evenBits = evenTree.bits + symbolBits(literalCounts, evenLiteralLengths) +
                               symbolBits(distanceCounts, evenDistances);
  if (evenBits < dynamicBits) {
    literalLengths = evenLiteralLengths;
    distances = evenDistances;
    tree = std::move(evenTree);
    dynamicBits = evenBits;
  }
  LiteralLengths fixedLiteralLengths{};
  Distances fixedDistances{};
  fixedCodeLengths(fixedLiteralLengths, fixedDistances);
  const std::size_t fixedBits =
      symbolBits(literalCounts, fixedLiteralLengths) + symbolBits(distanceCounts, fixedDistances);
  const std::size_t size = ZopfliLZ77GetByteRange(&store, from, to);
  // The extra bits don't affect the choice between fixed and dynamic codes, so they are added only
  // here, against the raw bytes. An empty range must skip this branch, as it has no entry at
  // `from` to take a position from.
  if (size > 0 &&
      storedBits(size) < std::min(fixedBits, dynamicBits) + extraBits(store, from, to)) {
    writeStored(store.data + store.pos[from], size, final, out);
    return;
  }
  // An empty range ends up here with fixed codes: its lone end symbol takes 7 bits, less than any
  // tree.
  const bool fixed = fixedBits < dynamicBits;
  out.put(final ? 1 : 0, 1);
  out.put(fixed ? kFixedCodes : kDynamicCodes, 2);
  if (fixed) {
    writeSymbols(store, from, to, fixedLiteralLengths, fixedDistances, out);
  } else {
    writeTree(tree, out);
    writeSymbols(store, from, to, literalLengths, distances, out);
  }
}

}  // namespace picture
