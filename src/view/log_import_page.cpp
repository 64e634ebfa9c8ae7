/*
 * Lists the pulls found in another logger's files and stores the chosen ones, running the same
 * import twice. findImportPulls runs it with a save that keeps nothing and builds the rows;
 * storeImportPulls runs it again with a save that refuses the pulls not chosen, gathering all logs
 * in one batch. The passes are tied together only by order: a row is matched to a save call by
 * counting the analysed pulls before it. The other functions supply the page's texts, controls and
 * places.
 */
#include "view/log_import_page.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "capture/import_batch.h"
#include "view/user_words.h"

namespace vt::view {

namespace {

// A number with a decimal comma, as the window writes every figure.
std::string comma(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

const char* endText(PullEnd e) {
    switch (e) {
        case PullEnd::shift: return "zmiana biegu";
        case PullEnd::gap: return "przerwa w danych";
        case PullEnd::logEnd: return "koniec dziennika";
        default: return "koniec przyspieszania";
    }
}

// The import's hooks with a save that keeps nothing: each analysed pull gets
// a stand-in id, so the report says which pulls would become runs.
CaptureHooks lookOnly(DbStore& scratch) {
    ImportBatch batch(scratch);
    CaptureHooks h = keepRefusedPreview(batch.hooks());
    // Shared, so that copies of the hook draw from one sequence of ids: 1, 2, 3 and so on.
    auto next = std::make_shared<std::int64_t>(1);
    h.save = [next](const Json&, const Samples&, const Json&, const std::string&, bool) -> Result<std::int64_t> {
        return (*next)++;
    };
    return h;
}

// The import's reasons are written for the command line, which names the
// profile's keys and its own options; the window names its fields instead.
std::string windowWords(std::string text) {
    static const std::pair<const char*, const char*> options[] = {
        {"obniż start_rpm lub użyj --start-speed", "obniż Start RPM (GPS / ustawienia) lub popraw kalibrację"},
    };
    // Whole phrases go first, because the loop below would replace the start_rpm inside them and
    // the phrase would no longer match.
    for (const auto& [from, to] : options)
        if (std::size_t at = text.find(from); at != std::string::npos) text.replace(at, std::string(from).size(), to);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Takes a run of a–z and underscores as a word. Any other byte is copied unchanged, so
        // letters of several UTF-8 bytes pass through intact.
        std::size_t j = i;
        while (j < text.size() && ((text[j] >= 'a' && text[j] <= 'z') || text[j] == '_')) ++j;
        if (j == i) {
            out += text[i++];
            continue;
        }
        std::string word = text.substr(i, j - i);
        // Only words with an underscore are looked up as keys, which keeps ordinary words from
        // being swapped. A key without a label stays as it is.
        std::string label = word.find('_') != std::string::npos ? fieldLabel(word) : "";
        out += label.empty() ? word : label;
        i = j;
    }
    return out;
}

}  // namespace

std::string runCount(std::size_t n) {
    // Polish plural forms: a last digit of 2 to 4 takes "pomiary" unless the last two digits are
    // 12 to 14. So 22 gives "pomiary" and 112 "pomiarów". The singular needs n itself to be 1,
    // hence 21 also gives "pomiarów".
    std::size_t tens = n % 100, ones = n % 10;
    const char* word = n == 1 ? "pomiar" : (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) ? "pomiary" : "pomiarów";
    return std::to_string(n) + " " + word;
}

std::string pullRowText(const ImportedPull& p, const std::string& logName) {
    std::string t = logName.empty() ? "" : logName + "  ";
    t += comma(p.t0, 1) + "–" + comma(p.t1, 1) + " s  ";
    t += comma(p.v0Kmh, 0) + "–" + comma(p.v1Kmh, 0) + " km/h  ";
    t += endText(p.end);
    // A skipped pull shows only its reason; whether the result is final matters just for a pull
    // that was analysed to the end.
    if (p.capture != CaptureState::done) {
        t += "  — pominięty: " + windowWords(p.message);
    } else if (!p.final) {
        t += "  — wynik poglądowy";
    }
    return t;
}

ImportChoice findImportPulls(const std::vector<ImportLog>& logs, const Json& params, const Database& db) {
    ImportChoice c;
    DbStore scratch;  // the batch's hooks need a store; nothing reaches it
    const CaptureHooks hooks = lookOnly(scratch);
    std::size_t found = 0, storable = 0;
    std::vector<std::string> refusals;
    for (const ImportLog& log : logs) {
        FoundLog f;
        f.name = log.name;
        // The digest is checked before the import, so a log already in the archive is not analysed
        // again. Its report stays empty and it adds no rows, only a refusal.
        if (auto ids = runsOfLog(db, logDigest(log.bytes)); !ids.empty()) {
            f.refusal = alreadyImported(ids);
        } else if (auto rep = importLog(log.bytes, params, "MOD", hooks, true); !rep) {
            f.refusal = rep.error().message;
        } else {
            f.report = std::move(*rep);
        }
        // Taken before f is appended, so it is the index f will have in c.logs.
        const std::size_t li = c.logs.size();
        const std::string prefix = logs.size() > 1 ? log.name : "";
        for (std::size_t i = 0; i < f.report.pulls.size(); ++i) {
            const ImportedPull& p = f.report.pulls[i];
            PullRow r{li, i, p.capture == CaptureState::done, pullRowText(p, prefix)};
            // The row is not appended yet, so the current size is its index.
            if (r.storable) c.preselected.push_back(c.rows.size());
            storable += r.storable;
            c.rows.push_back(std::move(r));
        }
        found += f.report.pulls.size();
        // A refused log always gives its reason. A log that was read but has nothing to store
        // gives the report's reason only when it is the sole log; the file names are added only
        // when there are several.
        if (!f.refusal.empty()) refusals.push_back((logs.size() > 1 ? log.name + ": " : "") + windowWords(f.refusal));
        else if (storable == 0 && !f.report.reason.empty() && logs.size() == 1)
            refusals.push_back(windowWords(f.report.reason));
        c.logs.push_back(std::move(f));
    }
    // A log that was not read gives its reason alone, not a count of none.
    if (found > 0 || refusals.empty()) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "Znalezione przejazdy: %zu, do zapisania: %zu (zaznaczone).", found, storable);
        c.summary = buf;
    }
    for (const std::string& r : refusals) c.summary += (c.summary.empty() ? "" : " ") + r;
    return c;
}

CardItems importCards(const Database& db) {
    CardItems c;
    // items and ids run in parallel, so the selected position gives the card's id; the first entry
    // carries 0, which storeImportPulls takes as no card.
    c.items.push_back("Bez karty pojazdu");
    c.ids.push_back(0);
    for (const Json& v : db.vehicles) {
        c.items.push_back(str(v, "name") + " / " + str(v, "plate"));
        c.ids.push_back(static_cast<std::int64_t>(num(get(v, "id"))));
    }
    return c;
}

Result<StoredImport> storeImportPulls(DbStore& st, const std::vector<ImportLog>& logs, const ImportChoice& choice,
                                      const std::vector<std::size_t>& chosenRows, const Json& params,
                                      std::int64_t cardId, const std::string& label) {
    // Per log, the ordinals (among the pulls that became runs) to keep.
    std::vector<std::set<std::size_t>> keep(choice.logs.size());
    for (std::size_t row : chosenRows) {
        // Rows outside the list and rows that cannot be stored are passed over without an error.
        if (row >= choice.rows.size() || !choice.rows[row].storable) continue;
        const PullRow& r = choice.rows[row];
        const auto& pulls = choice.logs[r.log].report.pulls;
        // Turns the index among all pulls into the index among analysed ones. With pulls done,
        // skipped, done, the row of pull 2 gets ordinal 1. Being a set, keep counts a row chosen
        // twice once.
        std::size_t ordinal = 0;
        for (std::size_t i = 0; i < r.pull; ++i) ordinal += pulls[i].capture == CaptureState::done;
        keep[r.log].insert(ordinal);
    }
    std::size_t wanted = 0;
    for (const auto& k : keep) wanted += k.size();
    if (wanted == 0) return fail("Zaznacz przynajmniej jeden przejazd do zapisania");
    // keep is indexed by position in logs, so logs must be the ones the choice was made from, in
    // the same order.
    if (logs.size() != choice.logs.size()) return fail("Wybierz dziennik ponownie");

    Json base = params;
    // The card's parameters are applied before any log is read, so a card that cannot be used ends
    // the call with nothing saved.
    if (cardId != 0) {
        auto on = onCard(st.db, base, cardId);
        if (!on) return std::unexpected(on.error());
        base = std::move(*on);
    }
    ImportBatch batch(st);
    const CaptureHooks all = keepRefusedPreview(batch.hooks());
    StoredImport out;
    for (std::size_t li = 0; li < logs.size(); ++li) {
        if (keep[li].empty()) continue;
        Json p = base;
        // Set per log on a fresh copy of the base, so that one log's digest never reaches
        // another's runs. findImportPulls asks runsOfLog about the same digest.
        p[kLogDigestKey] = logDigest(logs[li].bytes);
        // The n-th pull that is analysed is the n-th of the first pass: the
        // others are left out by a save that refuses them.
        CaptureHooks h = all;
        // A new counter for each log, since ordinals start from 0 in every log; shared, so copies
        // of the hook keep one count.
        auto ordinal = std::make_shared<std::size_t>(0);
        const std::set<std::size_t>& k = keep[li];
        // Captures by reference, so the hook is valid only within this turn of the loop.
        h.save = [&, ordinal](const Json& prof, const Samples& raw, const Json& res, const std::string& label,
                              bool demo) -> Result<std::int64_t> {
            // The counter moves on refused pulls too, or the numbering would drift from the first
            // pass. With keep holding only 1, call 0 is refused and call 1 is saved.
            if (!k.contains((*ordinal)++)) return fail("nie wybrany");
            return all.save(prof, raw, res, label, demo);
        };
        auto rep = importLog(logs[li].bytes, p, label, h, true);
        if (!rep) {
            // The batch spans all logs, so a failure in a later log also drops the runs taken from
            // earlier ones.
            batch.rollback();
            return std::unexpected(rep.error());
        }
        for (const ImportedPull& ip : rep->pulls)
            if (ip.capture == CaptureState::done) out.runs.push_back(ip.runId);
    }
    if (out.runs.empty()) return fail("Żaden z zaznaczonych przejazdów nie dał pomiaru");
    // The only write to the database in this function; until here the runs exist just in the
    // batch.
    if (auto s = batch.commit(); !s) return std::unexpected(s.error());
    // Sorted so that front and back are the lowest and highest ids of the range in the status
    // line.
    std::sort(out.runs.begin(), out.runs.end());
    out.status = "Zaimportowano " + runCount(out.runs.size()) + " z dziennika";
    if (out.runs.size() == 1)
        out.status += " (#" + std::to_string(out.runs.front()) + ")";
    else
        out.status += " (#" + std::to_string(out.runs.front()) + "–#" + std::to_string(out.runs.back()) + ")";
    return out;
}

// The card selector and the pull list have places in layoutImport but no row in this table.
PageTable importControls() {
    using K = PageKind;
    const Page p = kImportPage;
    return {
        {kImportTitle, K::Label, "Przejazdy znalezione w dzienniku — zaznacz te, które mają trafić do archiwum.", p},
        {kImportFile, K::Label, "", p, PageFont::Small},
        {kImportCardLabel, K::Label, "Karta pojazdu", p},
        {kImportSummary, K::Label, "", p},
        {kImportStore, K::Button, "Zapisz zaznaczone", p},
        {kImportNone, K::Button, "Odznacz wszystkie", p},
        {kImportBack, K::Button, "Powrót do archiwum", p},
    };
}

PageLayout layoutImport(int W, int H) {
    // 28 is left free on each side. The list starts at 250 and ends 8 above the summary: at H =
    // 740 it is 372 high and ends at 622, with the summary at 630. Below H = 448 the minimum
    // height of 80 takes over.
    const int w = W - 56;
    // The file and the card it goes onto in one card above the pull list,
    // which takes the rest of the height.
    return {
        {kImportTitle, 28, 136, w, 25},
        {kImportFile, 28, 164, w, 20},
        {kImportCardLabel, 28, 198, 150, 24},
        {kImportCard, 185, 192, std::min(W - 213, 520), 220},
        {kImportList, 28, 250, w, std::max(H - 368, 80)},
        {kImportSummary, 28, H - 110, w, 24},
        {kImportStore, 28, H - 78, 240, 40},
        {kImportNone, 280, H - 78, 200, 40},
        {kImportBack, 492, H - 78, 220, 40},
    };
}

}  // namespace vt::view
