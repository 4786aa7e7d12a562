#include "picture/deflate_parse.h"

extern "C" {
#include <zopfli/deflate.h>
#include <zopfli/hash.h>
#include <zopfli/symbols.h>
#include <zopfli/tree.h>
#include <zopfli/util.h>
}

#include <algorithm>
#include <array>
#include <memory>
#include <random>

#include "picture/parallel.h"

namespace picture {

namespace {

// The data each thread searches at a time. Smaller pieces spread a block over more
// threads but cut more matches short: at 16 KiB enlarged screens came out up to 10 bytes
// larger than at 64 KiB, which keeps 15 threads busy from a megabyte of data up.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::size_t kWindow = ZOPFLI_WINDOW_SIZE;
constexpr std::size_t kWindowMask = ZOPFLI_WINDOW_MASK;
constexpr std::size_t kMaxMatch = ZOPFLI_MAX_MATCH;
constexpr std::size_t kMinMatch = ZOPFLI_MIN_MATCH;
constexpr int kEndOfBlock = 256;
constexpr int kDynamicCodes = 2;
constexpr float kUnreached = static_cast<float>(ZOPFLI_LARGE_FLOAT);
// How far past a piece's nominal end its cut may move to fall on a literal.
constexpr std::size_t kCutSearchBytes = 4096;
// How far on each side of a cut its seam is parsed again: with 4 KiB some enlarged screens
// still came out a few bytes larger than one piece a block gives.
constexpr std::size_t kSeamBytes = 16 * 1024;
// Once the cost stops falling (not before this pass), the counts are shaken.
constexpr int kFirstPassToShake = 6;

// How often each literal/length and distance symbol occurs, and what each costs in bits
// under the codes those counts would get.
struct Statistics {
  std::array<std::size_t, ZOPFLI_NUM_LL> literalLengths{};
  std::array<std::size_t, ZOPFLI_NUM_D> distances{};
  std::array<double, ZOPFLI_NUM_LL> literalLengthBits{};
  std::array<double, ZOPFLI_NUM_D> distanceBits{};

  void add(const ZopfliLZ77Store& store) {
    for (std::size_t i = 0; i < store.size; ++i) {
      if (store.dists[i] == 0) {
        ++literalLengths[store.litlens[i]];
      } else {
        ++literalLengths[static_cast<std::size_t>(ZopfliGetLengthSymbol(store.litlens[i]))];
        ++distances[static_cast<std::size_t>(ZopfliGetDistSymbol(store.dists[i]))];
      }
    }
  }

  // The bits of each symbol, the block's one end symbol counted.
  void price() {
    literalLengths[kEndOfBlock] = 1;
    ZopfliCalculateEntropy(literalLengths.data(), literalLengths.size(), literalLengthBits.data());
    ZopfliCalculateEntropy(distances.data(), distances.size(), distanceBits.data());
  }

  // The counts of this pass blended with half the last pass's: slower to settle, but on a
  // better parse.
  void blend(const Statistics& last) {
    for (std::size_t i = 0; i < literalLengths.size(); ++i)
      literalLengths[i] += last.literalLengths[i] / 2;
    for (std::size_t i = 0; i < distances.size(); ++i) distances[i] += last.distances[i] / 2;
  }

  // About a third of the counts take another symbol's count.
  template <std::size_t N>
  static void shake(std::array<std::size_t, N>& counts, std::minstd_rand& random) {
    for (std::size_t i = 0; i < N; ++i) {
      if (random() % 3 == 0) counts[i] = counts[random() % N];
    }
  }
  void shake(std::minstd_rand& random) {
    shake(literalLengths, random);
    shake(distances, random);
  }

  double cost(unsigned length, unsigned distance) const {
    if (distance == 0) return literalLengthBits[length];
    const int l = static_cast<int>(length);
    const int d = static_cast<int>(distance);
    return ZopfliGetLengthExtraBits(l) + ZopfliGetDistExtraBits(d) +
           literalLengthBits[static_cast<std::size_t>(ZopfliGetLengthSymbol(l))] +
           distanceBits[static_cast<std::size_t>(ZopfliGetDistSymbol(d))];
  }

  // No match costs less than this, whatever its length and distance.
  double cheapestMatch() const {
    double length = ZOPFLI_LARGE_FLOAT;
    for (int l = kMinMatch; l <= static_cast<int>(kMaxMatch); ++l) {
      length = std::min(length,
                        ZopfliGetLengthExtraBits(l) +
                            literalLengthBits[static_cast<std::size_t>(ZopfliGetLengthSymbol(l))]);
    }
    double distance = ZOPFLI_LARGE_FLOAT;
    for (int symbol = 0; symbol < 30; ++symbol) {
      distance = std::min(distance, distanceBits[static_cast<std::size_t>(symbol)] +
                                        ZopfliGetDistSymbolExtraBits(symbol));
    }
    return length + distance;
  }
};

// A piece of a block and what is kept of it over the passes: the longest matches found
// at each of its positions, and its parse in the pass that ran last.
struct Piece {
  Piece(const ZopfliOptions* options, std::size_t from, std::size_t to, const std::uint8_t* data)
      : start(from), end(to), store(data) {
    ZopfliInitBlockState(options, start, end, 1, &matches);
  }
  ~Piece() { ZopfliCleanBlockState(&matches); }
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;

  std::size_t start;
  std::size_t end;
  ZopfliBlockState matches;
  Lz77Store store;
};

// A thread's working memory, used for one piece after another.
struct Workspace {
  Workspace() { ZopfliAllocHash(kWindow, &hash); }
  ~Workspace() { ZopfliCleanHash(&hash); }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  ZopfliHash hash;
  std::vector<float> costs;
  std::vector<unsigned short> lengths;
  std::vector<unsigned short> path;
};

// The hash over the window before the piece, ready for its first position.
void warmUp(const std::uint8_t* data, const Piece& piece, ZopfliHash* hash) {
  const std::size_t windowStart = piece.start > kWindow ? piece.start - kWindow : 0;
  ZopfliResetHash(kWindow, hash);
  ZopfliWarmupHash(data, windowStart, piece.end, hash);
  for (std::size_t i = windowStart; i < piece.start; ++i)
    ZopfliUpdateHash(data, i, piece.end, hash);
}

// For each position of the piece, the length of the step that reaches it most cheaply
// (1 for a literal), in `lengths`.
void cheapestSteps(const std::uint8_t* data, Piece& piece, const Statistics& stats, Workspace& w) {
  const std::size_t size = piece.end - piece.start;
  w.lengths.assign(size + 1, 0);
  if (size == 0) return;  // an empty block: nothing to search, and no data to hash
  ZopfliHash* hash = &w.hash;
  warmUp(data, piece, hash);
  w.costs.assign(size + 1, kUnreached);
  w.costs[0] = 0;
  const double cheapest = stats.cheapestMatch();
  const double longestRunCost = stats.cost(kMaxMatch, 1);
  unsigned short sublengths[kMaxMatch + 1];
  for (std::size_t i = piece.start; i < piece.end; ++i) {
    std::size_t j = i - piece.start;
    ZopfliUpdateHash(data, i, piece.end, hash);
    // Deep in a run of one byte value, the cheapest way on is the longest match one
    // back; the search is skipped for a whole match's length.
    if (hash->same[i & kWindowMask] > kMaxMatch * 2 && i > piece.start + kMaxMatch + 1 &&
        i + kMaxMatch * 2 + 1 < piece.end &&
        hash->same[(i - kMaxMatch) & kWindowMask] > kMaxMatch) {
      for (std::size_t k = 0; k < kMaxMatch; ++k, ++i, ++j) {
        w.costs[j + kMaxMatch] = static_cast<float>(w.costs[j] + longestRunCost);
        w.lengths[j + kMaxMatch] = kMaxMatch;
        ZopfliUpdateHash(data, i + 1, piece.end, hash);
      }
    }
    unsigned short distance = 0;
    unsigned short longest = 0;
    ZopfliFindLongestMatch(&piece.matches, hash, data, i, piece.end, kMaxMatch, sublengths,
                           &distance, &longest);
    const double literal = w.costs[j] + stats.cost(data[i], 0);
    if (literal < w.costs[j + 1]) {
      w.costs[j + 1] = static_cast<float>(literal);
      w.lengths[j + 1] = 1;
    }
    const std::size_t reach = std::min<std::size_t>(longest, piece.end - i);
    const double floor = cheapest + w.costs[j];
    for (std::size_t k = kMinMatch; k <= reach; ++k) {
      if (w.costs[j + k] <= floor) continue;
      const double step = w.costs[j] + stats.cost(static_cast<unsigned>(k), sublengths[k]);
      if (step < w.costs[j + k]) {
        w.costs[j + k] = static_cast<float>(step);
        w.lengths[j + k] = static_cast<unsigned short>(k);
      }
    }
  }
}

// The piece's parse along the cheapest steps, each match at its nearest distance.
void followSteps(const std::uint8_t* data, Piece& piece, Workspace& w) {
  w.path.clear();
  for (std::size_t at = piece.end - piece.start; at > 0; at -= w.lengths[at]) {
    w.path.push_back(w.lengths[at]);
  }
  std::reverse(w.path.begin(), w.path.end());
  piece.store.clear();
  if (w.path.empty()) return;
  ZopfliHash* hash = &w.hash;
  warmUp(data, piece, hash);
  std::size_t pos = piece.start;
  for (const unsigned short length : w.path) {
    ZopfliUpdateHash(data, pos, piece.end, hash);
    if (length >= kMinMatch) {
      unsigned short distance = 0;
      unsigned short found = 0;
      ZopfliFindLongestMatch(&piece.matches, hash, data, pos, piece.end, length, nullptr, &distance,
                             &found);
      ZopfliStoreLitLenDist(length, distance, pos, piece.store.get());
    } else {
      ZopfliStoreLitLenDist(data[pos], 0, pos, piece.store.get());
    }
    const std::size_t step = std::max<std::size_t>(1, length);
    for (std::size_t k = 1; k < step; ++k) ZopfliUpdateHash(data, pos + k, piece.end, hash);
    pos += step;
  }
}

// Where to cut the block into `count` pieces: at the first literal of the parse within
// kCutSearchBytes after each even share, else where the next literal or match starts.
// Cuts only move forward and stay inside the block.
std::vector<std::size_t> cutPlaces(const ZopfliLZ77Store& parse, BlockRange range,
                                   std::size_t count) {
  std::vector<std::size_t> cuts;
  std::size_t entry = 0;
  for (std::size_t p = 1; p < count; ++p) {
    const std::size_t nominal = range.start + p * (range.end - range.start) / count;
    while (entry < parse.size && parse.pos[entry] < nominal) ++entry;
    std::size_t at = entry;
    while (at < parse.size && parse.dists[at] != 0 && parse.pos[at] < nominal + kCutSearchBytes) {
      ++at;
    }
    if (at == parse.size || parse.dists[at] != 0 || parse.pos[at] >= nominal + kCutSearchBytes) {
      at = entry;
    }
    if (at == parse.size) break;
    if (parse.pos[at] > (cuts.empty() ? range.start : cuts.back())) cuts.push_back(parse.pos[at]);
  }
  return cuts;
}

// One block over the passes: its pieces, the codes the next pass prices with, and the
// cheapest parse so far.
class BlockParse {
 public:
  BlockParse(const std::uint8_t* data, BlockRange range) : range_(range), best_(data), random_(1) {}

  // The codes of a quick greedy parse of the whole block, and the block cut into pieces
  // where that parse has a literal: no cheap match crosses those places, so the pieces
  // lose little by parsing apart.
  void start(const ZopfliOptions* options, const std::uint8_t* data, ZopfliHash* hash) {
    ZopfliBlockState state;
    ZopfliInitBlockState(options, range_.start, range_.end, 0, &state);
    Lz77Store greedy(data);
    ZopfliLZ77Greedy(&state, data, range_.start, range_.end, greedy.get(), hash);
    ZopfliCleanBlockState(&state);
    stats_.add(*greedy.get());
    stats_.price();
    const std::size_t size = range_.end - range_.start;
    const std::size_t count = std::max<std::size_t>(1, (size + kPieceBytes - 1) / kPieceBytes);
    std::size_t from = range_.start;
    for (const std::size_t cut : cutPlaces(*greedy.get(), range_, count)) {
      pieces_.push_back(std::make_unique<Piece>(options, from, cut, data));
      from = cut;
    }
    pieces_.push_back(std::make_unique<Piece>(options, from, range_.end, data));
  }

  std::vector<std::unique_ptr<Piece>>& pieces() { return pieces_; }
  const Statistics& statistics() const { return stats_; }

  // Takes the pass's parse if it is the cheapest yet, and the codes for the next pass.
  void endPass(int pass, const std::uint8_t* data) {
    Lz77Store whole(data);
    for (const auto& piece : pieces_) whole.append(piece->store);
    const double cost = ZopfliCalculateBlockSize(whole.get(), 0, whole.size(), kDynamicCodes);
    if (cost < bestCost_) {
      best_.swap(whole);
      bestStats_ = stats_;
      bestCost_ = cost;
    }
    const Statistics last = stats_;
    stats_ = counted();
    if (shaken_) stats_.blend(last);
    if (pass >= kFirstPassToShake && cost == lastCost_) {
      stats_ = bestStats_;
      stats_.shake(random_);
      shaken_ = true;
    }
    stats_.price();
    lastCost_ = cost;
  }

  // Pieces around each cut of the cheapest parse, from a literal or match start
  // kSeamBytes before it to one kSeamBytes after, to be parsed again under the codes that
  // parse was found with: there a match may cross the cut.
  std::vector<std::unique_ptr<Piece>>& seams(const ZopfliOptions* options,
                                             const std::uint8_t* data) {
    const ZopfliLZ77Store& parse = *best_.get();
    std::size_t entry = 0;
    std::size_t lastEnd = range_.start;
    for (std::size_t p = 1; p < pieces_.size(); ++p) {
      const std::size_t cut = pieces_[p]->start;
      const std::size_t from = cut > range_.start + kSeamBytes ? cut - kSeamBytes : range_.start;
      while (entry < parse.size && parse.pos[entry] < std::max(from, lastEnd)) ++entry;
      if (entry == parse.size) break;
      const std::size_t start = parse.pos[entry];
      std::size_t last = entry;
      while (last < parse.size && parse.pos[last] < cut + kSeamBytes) ++last;
      const std::size_t end = last < parse.size ? parse.pos[last] : range_.end;
      if (start >= cut || end <= cut) continue;
      seams_.push_back(std::make_unique<Piece>(options, start, end, data));
      lastEnd = end;
    }
    return seams_;
  }

  const Statistics& bestStatistics() const { return bestStats_; }

  // The cheapest parse with the seams' parses in place of what they cover, where that
  // is cheaper.
  void spliceSeams(const std::uint8_t* data) {
    if (seams_.empty()) return;
    const ZopfliLZ77Store& parse = *best_.get();
    Lz77Store spliced(data);
    std::size_t entry = 0;
    auto keepUpTo = [&](std::size_t end) {
      for (; entry < parse.size && parse.pos[entry] < end; ++entry) {
        ZopfliStoreLitLenDist(parse.litlens[entry], parse.dists[entry], parse.pos[entry],
                              spliced.get());
      }
    };
    for (const auto& seam : seams_) {
      keepUpTo(seam->start);
      spliced.append(seam->store);
      while (entry < parse.size && parse.pos[entry] < seam->end) ++entry;
    }
    keepUpTo(range_.end);
    const double cost = ZopfliCalculateBlockSize(spliced.get(), 0, spliced.size(), kDynamicCodes);
    if (cost < bestCost_) {
      best_.swap(spliced);
      bestCost_ = cost;
    }
    seams_.clear();
  }

  Lz77Store takeBest() { return std::move(best_); }

 private:
  Statistics counted() const {
    Statistics stats;
    for (const auto& piece : pieces_) stats.add(*piece->store.get());
    return stats;
  }

  BlockRange range_;
  std::vector<std::unique_ptr<Piece>> pieces_;
  std::vector<std::unique_ptr<Piece>> seams_;
  Statistics stats_;
  Statistics bestStats_;
  Lz77Store best_;
  double bestCost_ = ZOPFLI_LARGE_FLOAT;
  double lastCost_ = 0;
  bool shaken_ = false;
  std::minstd_rand random_;
};

}  // namespace

std::vector<Lz77Store> parseBlocks(const std::vector<std::uint8_t>& data,
                                   const std::vector<BlockRange>& blocks, int passes,
                                   std::size_t workers) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  const std::uint8_t* bytes = data.data();
  std::vector<BlockParse> parses;
  parses.reserve(blocks.size());
  for (const BlockRange& range : blocks) parses.emplace_back(bytes, range);
  const std::size_t threads = workers != 0 ? workers : hardwareThreads();
  std::vector<std::unique_ptr<Workspace>> workspaces(threads);
  auto workspace = [&workspaces](std::size_t worker) -> Workspace& {
    if (!workspaces[worker]) workspaces[worker] = std::make_unique<Workspace>();
    return *workspaces[worker];
  };
  runOnWorkers(parses.size(), threads, [&](std::size_t block, std::size_t worker) {
    parses[block].start(&options, bytes, &workspace(worker).hash);
  });
  std::vector<std::pair<BlockParse*, Piece*>> pieces;
  for (BlockParse& parse : parses) {
    for (const auto& piece : parse.pieces()) pieces.emplace_back(&parse, piece.get());
  }
  const std::size_t searchers = std::min(threads, pieces.size());
  for (int pass = 0; pass < passes; ++pass) {
    runOnWorkers(pieces.size(), searchers, [&](std::size_t item, std::size_t worker) {
      Workspace& w = workspace(worker);
      cheapestSteps(bytes, *pieces[item].second, pieces[item].first->statistics(), w);
      followSteps(bytes, *pieces[item].second, w);
    });
    for (BlockParse& parse : parses) parse.endPass(pass, bytes);
  }
  std::vector<std::pair<BlockParse*, Piece*>> seams;
  for (BlockParse& parse : parses) {
    for (const auto& seam : parse.seams(&options, bytes)) seams.emplace_back(&parse, seam.get());
  }
  runOnWorkers(seams.size(), searchers, [&](std::size_t item, std::size_t worker) {
    Workspace& w = workspace(worker);
    cheapestSteps(bytes, *seams[item].second, seams[item].first->bestStatistics(), w);
    followSteps(bytes, *seams[item].second, w);
  });
  for (BlockParse& parse : parses) parse.spliceSeams(bytes);
  std::vector<Lz77Store> parsed;
  parsed.reserve(parses.size());
  for (BlockParse& parse : parses) parsed.push_back(parse.takeBest());
  return parsed;
}

}  // namespace picture
