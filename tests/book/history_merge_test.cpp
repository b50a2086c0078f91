// The history's merge over files: the common lines, then both sides' added
// lines by moment, the same bytes with the sides swapped.
#include "book/history_merge.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::TempDir;

// An entry line at second s of 2027-01-04 (UTC), for name.
std::string Line(int s, const std::string& name, const std::string& time = "59.06") {
  char when[40];
  std::snprintf(when, sizeof when, "2027-01-04T10:00:%02d+00:00", s);
  return std::string(when) + "\t4 INT\t" + name + "\tDNF\t" + time + "\timport\n";
}
std::string Rename(int s, const std::string& from, const std::string& to) {
  char when[40];
  std::snprintf(when, sizeof when, "2027-01-04T10:00:%02d+00:00", s);
  return std::string(when) + "\t\t" + to + "\t" + from + "\t" + to + "\trenamed\n";
}

class HistoryMergeTest : public ::testing::Test {
 protected:
  void Put(const char* name, const std::string& lines) {
    std::ofstream(dir_ / name, std::ios::binary) << lines;
  }
  HistoryMerge Merge(bool with_base, const char* ours, const char* theirs, std::string& out) {
    out.clear();
    return MergeHistoryFiles(with_base ? std::optional<std::filesystem::path>(dir_ / "base") : std::nullopt,
                             dir_ / ours, dir_ / theirs, [&](std::string_view lines) {
                               out += lines;
                               return true;
                             });
  }
  TempDir dir_;
  const std::string head_ = kHistoryFirstLine;
};

TEST_F(HistoryMergeTest, CommonLinesThenAddedLinesByMomentWhicheverSideIsOurs) {
  Put("base", head_ + Line(1, "A") + Line(5, "B"));
  // theirs is itself a merge: a line of its own stands between the common ones.
  Put("ours", head_ + Line(1, "A") + Line(5, "B") + Line(9, "O1") + Line(3, "O2") + Rename(20, "A", "Z") +
                  Line(30, "T2"));
  Put("theirs",
      head_ + Line(1, "A") + Line(2, "T0") + Line(5, "B") + Line(9, "M") + Line(9, "O1") + Line(30, "T2"));
  std::string forward, backward;
  const HistoryMerge merge = Merge(true, "ours", "theirs", forward);
  ASSERT_EQ(merge.outcome, HistoryMerge::Outcome::kMerged) << merge.why;
  ASSERT_EQ(Merge(true, "theirs", "ours", backward).outcome, HistoryMerge::Outcome::kMerged);
  EXPECT_EQ(forward, backward);
  // Each side's order kept (O1 before O2 though later), the equal moment
  // told by bytes, the line both added once though not side by side.
  EXPECT_EQ(forward, head_ + Line(1, "A") + Line(5, "B") + Line(2, "T0") + Line(9, "M") + Line(9, "O1") +
                         Line(3, "O2") + Rename(20, "A", "Z") + Line(30, "T2"));
  // The merge puts the common lines first, so theirs' own line T0 moved past
  // B: a later merge whose common copy is theirs still finds its lines.
  Put("base",
      head_ + Line(1, "A") + Line(2, "T0") + Line(5, "B") + Line(9, "M") + Line(9, "O1") + Line(30, "T2"));
  Put("merged", forward + Line(40, "N"));
  Put("later", head_ + Line(1, "A") + Line(2, "T0") + Line(5, "B") + Line(9, "M") + Line(9, "O1") +
                   Line(30, "T2") + Line(35, "L"));
  std::string later;
  ASSERT_EQ(Merge(true, "merged", "later", later).outcome, HistoryMerge::Outcome::kMerged);
  EXPECT_EQ(later.substr(later.size() - Line(35, "L").size() - Line(40, "N").size()),
            Line(35, "L") + Line(40, "N"));
  ASSERT_EQ(merge.ours_renames.size(), 1u);
  EXPECT_EQ(merge.ours_renames[0].old_name, "A");
  EXPECT_TRUE(merge.theirs_renames.empty());
}

TEST_F(HistoryMergeTest, TwoWayTakesTheCommonBeginningAndDropsACutLastLine) {
  Put("ours", head_ + Line(1, "A") + Line(4, "O") + "2027-01-04T10:00:07+00:00\t4 IN");
  Put("theirs", head_ + Line(1, "A") + Line(3, "T"));
  std::string out;
  ASSERT_EQ(Merge(false, "ours", "theirs", out).outcome, HistoryMerge::Outcome::kMerged);
  EXPECT_EQ(out, head_ + Line(1, "A") + Line(3, "T") + Line(4, "O"));
  // Three-way, each side the common history grown: the same lines.
  Put("base", head_ + Line(1, "A"));
  std::string three_way;
  ASSERT_EQ(Merge(true, "ours", "theirs", three_way).outcome, HistoryMerge::Outcome::kMerged);
  EXPECT_EQ(three_way, out);
  Put("empty", "");
  ASSERT_EQ(Merge(false, "empty", "theirs", out).outcome, HistoryMerge::Outcome::kMerged);
  EXPECT_EQ(out, head_ + Line(1, "A") + Line(3, "T"));
}

// The merge reads its lines as every reader of the history does: a line with
// a CR is a line (of no entry, kept as it stands), a line too long and a
// last one cut short are none.
TEST_F(HistoryMergeTest, SplitsLinesAsTheHistoryIsRead) {
  std::string crlf = Line(6, "C");
  crlf.insert(crlf.size() - 1, "\r");
  const std::string too_long = std::string(kLongestHistoryLine + 5, 'y') + "\n";
  Put("base", head_ + Line(1, "A"));
  Put("ours", head_ + Line(1, "A") + Line(4, "O") + too_long + crlf + Line(8, "O") + "2027-01-04T10:0");
  Put("theirs", head_ + Line(3, "T") + Line(1, "A"));  // not the base word for word: read line by line
  std::string out;
  const HistoryMerge merge = Merge(true, "ours", "theirs", out);
  ASSERT_EQ(merge.outcome, HistoryMerge::Outcome::kMerged) << merge.why;
  EXPECT_EQ(out, head_ + Line(1, "A") + Line(3, "T") + Line(4, "O") + crlf + Line(8, "O"));
}

TEST_F(HistoryMergeTest, OrdersByTheInstantToTheMillisecondNotByTheLocalTime) {
  const std::string early = "2027-01-04T11:00:01.200+01:00\t4 INT\tT\tDNF\t59.06\timport\n";
  const std::string late = "2027-01-04T10:00:01.900+00:00\t4 INT\tO\tDNF\t59.06\timport\n";
  Put("base", head_);
  Put("ours", head_ + late);
  Put("theirs", head_ + early);
  std::string out;
  ASSERT_EQ(Merge(true, "ours", "theirs", out).outcome, HistoryMerge::Outcome::kMerged);
  EXPECT_EQ(out, head_ + early + late);
}

TEST_F(HistoryMergeTest, RefusesARewrittenSideAndAForeignFile) {
  Put("base", head_ + Line(1, "A") + Line(5, "B"));
  Put("ours", head_ + Line(1, "A") + Line(5, "B") + Line(6, "O"));
  Put("rewritten", head_ + Line(5, "B") + Line(7, "T"));
  Put("foreign", "some other log\n" + Line(1, "A"));
  std::string out;
  HistoryMerge merge = Merge(true, "ours", "rewritten", out);
  EXPECT_EQ(merge.outcome, HistoryMerge::Outcome::kConflict);
  EXPECT_NE(merge.why.find("theirs does not hold"), std::string::npos);
  merge = Merge(true, "foreign", "ours", out);
  EXPECT_EQ(merge.outcome, HistoryMerge::Outcome::kNotDone);
  EXPECT_NE(merge.why.find("not a varnatek history"), std::string::npos);
  EXPECT_EQ(Merge(true, "ours", "missing", out).outcome, HistoryMerge::Outcome::kNotDone);
}

}  // namespace
}  // namespace varnatek
