// What traders charge: condition lists, prices as each engine computes
// them, the price list of a trade tree, `kvelar-cli prices`, and the page
// «Цены» in the real window.
#include "tests/ScriptedPlatform.h"
#include "tests/CliRun.h"
#include "tests/TestFiles.h"
#include "app/EditorPage.h"
#include "app/PricesPage.h"
#include "app/TForm1.h"
#include "check/ModCheck.h"
#include "cli/Commands.h"
#include "trade/Prices.h"
#include "ui_TForm1.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

using namespace Kvelar;

// Registers the enum with Qt's meta-type system so that a data table can carry it as a column and
// QFETCH can take it out again. The macro specialises a global template, so it stands outside the
// namespaces.
Q_DECLARE_METATYPE(Kvelar::PriceRules)

namespace {

// The build defines the macro as a string literal, which is why the path can be joined to it by
// plain literal concatenation.
const QString kDltx = QStringLiteral(KVELAR_FIXTURES "/trade/dltx");
const QString kAshot = kDltx + "/gamedata/configs/misc/trade/trade_freedom_ashot.ltx";
// Read from the source folder and not written to: page() copies it into a temporary folder and
// edits the copy.
const QString kDemo = QStringLiteral(KVELAR_SOURCE "/examples/demo-mod");

// Finds an item's row by exact name, or gives nullptr when the list has none. The pointer leads
// into list.rows, so it lasts as long as that list does and is not changed.
const PriceRow *rowOf(const PriceList &list, const QString &item)
{
    for (const PriceRow &row : list.rows) {
        if (row.item == item)
            return &row;
    }
    return nullptr;
}

using Prices = std::array<quint32, 3>;

} // namespace

class TestPrices : public QObject
{
    Q_OBJECT

private slots:
    void conditionLists_data();
    void conditionLists();
    void numbers_data();
    void numbers();
    void enginePrices_data();
    void enginePrices();
    void tradeTree();
    void commandLine();
    void severalTraders();
    void foreseenRules();
    void realTree();
    void page();
    void pageTerms();
};

// The fallback column is a zero-based index into the sections column, so 1 in the first
// two-section row means "b". QFETCH looks columns up by name and type, so both must match in the
// two methods.
void TestPrices::conditionLists_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<QString>("firstCondition");
    QTest::newRow("one section") << "sell" << QStringList{"sell"} << 0 << "";
    QTest::newRow("condition, then fallback") << "{+info} a, b" << QStringList{"a", "b"} << 1 << "{+info}";
    QTest::newRow("every branch conditioned: the last")
        << "{+a} x, {-b} y" << QStringList{"x", "y"} << 1 << "{+a}";
    QTest::newRow("the last unconditioned, not the last branch")
        << "{+a} x, y, {+c} z" << QStringList{"x", "y", "z"} << 1 << "{+a}";
    // The comma inside e(1,2) stands between percent signs and does not start a new branch. The
    // effect is dropped from the section name, while the condition is kept whole with its braces.
    QTest::newRow("functions and effects")
        << "{=has(a:b) +c} x %+d =e(1,2)%, y" << QStringList{"x", "y"} << 1 << "{=has(a:b) +c}";
    QTest::newRow("a number list") << "{+a} 0.5, 0.7" << QStringList{"0.5", "0.7"} << 1 << "{+a}";
}

// Flattens the parsed branches to their section names, so that a wrong split shows up as a
// readable list in the failure message.
void TestPrices::conditionLists()
{
    QFETCH(QString, value);
    QFETCH(QStringList, sections);
    QFETCH(int, fallback);
    QFETCH(QString, firstCondition);
    const ConditionList list = parseConditionList(value);
    QStringList found;
    for (const ConditionBranch &branch : list.branches)
        found << branch.section;
    // QCOMPARE leaves the method when it fails. As no row expects an empty list, first() below is
    // reached with at least one branch.
    QCOMPARE(found, sections);
    QCOMPARE(list.fallback, fallback);
    QCOMPARE(list.branches.first().condition, firstCondition);
}

// Three readings of the same text: the float at its start, the integer at its start, and whether
// the whole text is one number. The first two give 0 when no number begins the text, so the third
// is what tells "0" from rubbish.
void TestPrices::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("asFloat");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<bool>("plain");
    // The integer reading stops at the point, so 0.75 gives 0 and 12.5 further down gives 12: cut
    // off, not rounded.
    QTest::newRow("plain") << "0.75" << 0.75f << 0 << true;
    QTest::newRow("two points: the leading number") << "0.7.2" << 0.7f << 0 << false;
    QTest::newRow("a stray '='") << "=1" << 0.f << 0 << false;
    // The blank in front is skipped and the x ends the number, so both readings succeed, yet the
    // text as a whole does not pass as plain.
    QTest::newRow("blanks, then trailing text") << " 1.5x" << 1.5f << 1 << false;
    QTest::newRow("empty") << "" << 0.f << 0 << false;
    QTest::newRow("negative") << "-2" << -2.f << -2 << true;
    QTest::newRow("point first") << ".5" << 0.5f << 0 << true;
    QTest::newRow("a price with decimals") << "12.5" << 12.5f << 12 << true;
}

void TestPrices::numbers()
{
    QFETCH(QString, text);
    QFETCH(float, asFloat);
    QFETCH(int, asInt);
    QFETCH(bool, plain);
    // For floats QCOMPARE allows a small relative difference. Where 0 is expected that margin
    // shrinks to nothing, so the rows without a number need exactly 0.
    QCOMPARE(leadingFloat(text), asFloat);
    QCOMPARE(leadingInt(text), asInt);
    QCOMPARE(isPlainNumber(text), plain);
}

// Each figure worked out by hand from the engines' CTrade::GetItemPrice
// (trade2.cpp of the OpenXRay, OGSR and xray-monolith sources): factors in
// floats, relation r = (relation + 1000) / 2000, the factor
// enemy + (friend - enemy) * r, the condition weight (0.9c + 0.1)^exponent.
void TestPrices::enginePrices_data()
{
    QTest::addColumn<PriceRules>("rules");
    QTest::addColumn<quint32>("cost");
    QTest::addColumn<float>("friendFactor");
    QTest::addColumn<float>("enemyFactor");
    QTest::addColumn<int>("relation");
    QTest::addColumn<float>("condition");
    QTest::addColumn<float>("exponent");
    QTest::addColumn<float>("discount");
    QTest::addColumn<quint32>("price");
    const auto soc = PriceRules::ShadowOfChernobyl, cop = PriceRules::CallOfPripyat, anomaly = PriceRules::Anomaly;
    // Worked by hand in single precision, one rounding to the nearest float
    // (ties to even) after each operation, the floor reading the float.
    // r = 0.5; 1 - 0.3f = 0.69999999 (0.7f), × 0.5 = 0.35; + 0.3f gives
    // 0.650000006, a tie between 0.64999998 and 0.65000004 that goes to the
    // even 0.64999998; × 1000 = 649.99998, whose nearest float is 650.0.
    QTest::newRow("neutral mean in floats") << soc << 1000u << 1.f << 0.3f << 0 << 1.f << 0.f << 1.f << 650u;
    QTest::newRow("enemy factor at -1000") << soc << 1000u << 1.f << 0.3f << -1000 << 1.f << 0.f << 1.f << 300u;
    QTest::newRow("friend factor at +1000") << soc << 1000u << 1.f << 0.3f << 1000 << 1.f << 0.f << 1.f << 1000u;
    // r = 1: 0.9f - 0.1f = 0.79999995, + 0.1f = 0.9f (0.89999998); × 100 =
    // 89.9999976, whose nearest float is 90.0.
    QTest::newRow("0.9 of 100") << soc << 100u << 0.9f << 0.1f << 1000 << 1.f << 0.f << 1.f << 90u;
    // Equal factors: the factor itself. 1000 × 0.7f (0.69999999) =
    // 699.999988 rounds to 700; 1000 × 1.3f (1.29999995) = 1299.99995 rounds
    // to 1300 (half a float's step there is 0.000061); 100 × 0.35f
    // (0.34999999) = 34.9999994 rounds to 35.
    QTest::newRow("0.7") << soc << 1000u << 0.7f << 0.7f << 0 << 1.f << 0.f << 1.f << 700u;
    QTest::newRow("1.3") << soc << 1000u << 1.3f << 1.3f << 0 << 1.f << 0.f << 1.f << 1300u;
    QTest::newRow("0.35") << PriceRules::ClearSky << 100u << 0.35f << 0.35f << 0 << 1.f << 0.f << 1.f << 35u;
    // 120 at 0.9 / 0.1, neutral: 0.79999995 × 0.5 = 0.39999998, + 0.1f =
    // 0.49999998, whose nearest float is 0.49999997 (not 0.5); × 120 =
    // 59.9999964, nearest float 59.9999962: 59 (the first game's Duty and
    // ammo_9x19_pbp).
    QTest::newRow("one below, honestly") << soc << 120u << 0.9f << 0.1f << 0 << 1.f << 0.f << 1.f << 59u;
    QTest::newRow("relation beyond +1000 is clamped") << soc << 100u << 2.f << 1.f << 5000 << 1.f << 0.f << 1.f << 200u;
    QTest::newRow("a quarter of the way") << soc << 1000u << 1.f << 0.f << -500 << 1.f << 0.f << 1.f << 250u;
    QTest::newRow("the first game may give 0") << soc << 1u << 0.5f << 0.5f << 0 << 1.f << 0.f << 1.f << 0u;
    QTest::newRow("clear sky floors once too") << PriceRules::ClearSky << 1u << 0.5f << 0.5f << 0 << 1.f << 0.f << 1.f << 0u;
    // (0.9 * 0.5 + 0.1)^0.75 = 0.55^0.75 = 0.63866.
    QTest::newRow("condition 0.5") << soc << 1000u << 1.f << 1.f << 0 << 0.5f << 0.f << 1.f << 638u;
    QTest::newRow("cop clamps to 1") << cop << 1u << 0.5f << 0.5f << 0 << 1.f << 0.f << 1.f << 1u;
    QTest::newRow("cop: a zero factor still costs 1") << cop << 100u << 0.f << 0.f << 0 << 1.f << 0.f << 1.f << 1u;
    // 1000, then 1000 × 0.9f = 899.999976, whose nearest float is 900.0.
    QTest::newRow("cop discount floors twice") << cop << 1000u << 1.f << 1.f << 0 << 1.f << 0.f << 0.9f << 900u;
    // 10 × 0.7f = 6.99999988 rounds to 7.0.
    QTest::newRow("cop discount 0.7") << cop << 10u << 1.f << 1.f << 0 << 1.f << 0.f << 0.7f << 7u;
    QTest::newRow("cop clamps to a million") << cop << 5000000u << 1.f << 1.f << 0 << 1.f << 0.f << 1.f << 1000000u;
    QTest::newRow("anomaly: a zero factor gives 0") << anomaly << 300u << 0.f << 1.5f << 1000 << 1.f << 0.f << 1.f << 0u;
    QTest::newRow("anomaly: the other end is priced") << anomaly << 300u << 0.f << 1.5f << -1000 << 1.f << 0.f << 1.f << 450u;
    // Exponent 1: the weight is 0.55 itself.
    QTest::newRow("anomaly exponent 1") << anomaly << 1000u << 1.f << 1.f << 0 << 0.5f << 1.f << 1.f << 550u;
    QTest::newRow("anomaly exponent 0: the default 0.75") << anomaly << 1000u << 1.f << 1.f << 0 << 0.5f << 0.f << 1.f << 638u;
    // 1000 * 1.1 = 1100.0000238: 1100.
    QTest::newRow("anomaly discount above 1") << anomaly << 1000u << 1.f << 1.f << 0 << 1.f << 0.f << 1.1f << 1100u;
}

// Every row is priced in both directions. The buy and sell exponents and discounts are set to the
// same values, so the direction flag must not change the result, and one expected price serves
// both calls.
void TestPrices::enginePrices()
{
    QFETCH(PriceRules, rules);
    QFETCH(quint32, cost);
    QFETCH(float, friendFactor);
    QFETCH(float, enemyFactor);
    QFETCH(int, relation);
    QFETCH(float, condition);
    QFETCH(float, exponent);
    QFETCH(float, discount);
    QFETCH(quint32, price);
    TradeFactor factor;
    // Marks the factor as coming from an item's own line. The other kinds seen in these tests are
    // Disabled, for a line without value, and Defaults.
    factor.kind = TradeFactor::Line;
    factor.friendFactor = friendFactor;
    factor.enemyFactor = enemyFactor;
    PriceTerms terms;
    terms.rules = rules;
    terms.condition = condition;
    terms.buyExponent = terms.sellExponent = exponent;
    terms.buyDiscount = terms.sellDiscount = discount;
    QCOMPARE(enginePrice(cost, factor, relation, true, terms), price);
    QCOMPARE(enginePrice(cost, factor, relation, false, terms), price);
}

// A DLTX trade tree: a presets file it includes, parents, its own mod file
// (and one of another trade file's), the fallback branches, the number
// lists, the discount and the economy.
void TestPrices::tradeTree()
{
    const GameTree system = GameTree::load(kDltx + "/gamedata/configs/system.ltx");
    QCOMPARE(system.rules(), TreeRules::Dltx);
    const GameTree trade = GameTree::load(kAshot, RulesChoice::Dltx);
    QVERIFY(trade.ok());
    const TradeModel model(trade, system, 2);
    QCOMPARE(model.rules(), PriceRules::Anomaly);

    const ConditionList buy = model.list("buy_condition");
    QVERIFY(buy.found);
    QCOMPARE(buy.line, 4);
    QCOMPARE(buy.branches.size(), 2);
    QCOMPARE(buy.branches[0].condition, QString("{+info_a=has_money(1000)}")); // blanks go as the game stores values
    QCOMPARE(buy.fallbackSection(), QString("buy"));
    QCOMPARE(model.list("buy_supplies").fallbackSection(), QString("supplies"));
    QVERIFY(!model.list("no_such_list").found);

    // Own and inherited lines, the mod file's override, a line without value.
    const QList<TradeFactor> sell = model.sectionFactors("sell");
    QStringList described;
    for (const TradeFactor &f : sell)
        described << QString("%1 %2 %3:%4").arg(f.item, f.section, QFileInfo(f.file).fileName()).arg(f.line);
    QCOMPARE(described, (QStringList{"wpn_a trade_generic_sell trade_presets.ltx:5",
                                     "wpn_c sell mod_trade_freedom_ashot_extra.ltx:2", "wpn_d sell trade_freedom_ashot.ltx:20"}));
    const QList<TradeFactor> buying = model.sectionFactors("buy");
    QCOMPARE(buying.last().item, QString("quest_doc"));
    QCOMPARE(buying.last().kind, TradeFactor::Disabled);
    const TradeFactor defaults = model.defaults(false);
    QCOMPARE(defaults.kind, TradeFactor::Defaults);
    QCOMPARE(defaults.friendFactor, 1.5f);
    QCOMPARE(defaults.line, 4);

    // The fallback branches: discount 0.9 / 1.1, exponents 1 / 0.5.
    const PriceList list = priceList(model, {});
    QCOMPARE(list.discountSection, QString("discount"));
    QCOMPARE(list.terms.buyConditionFactor, 0.6f);
    QStringList items;
    for (const PriceRow &row : list.rows)
        items << row.item;
    QCOMPARE(items, (QStringList{"wpn_a", "wpn_b", "quest_doc", "wpn_c", "wpn_d"}));
    const PriceRow *a = rowOf(list, "wpn_a");
    // 200, 400, 600 each times 0.9f: 179.999995, 359.99999, 539.999986,
    // each within half a float's step of the whole number: 180, 360, 540.
    QCOMPARE(*a->buy, (Prices{180, 360, 540}));
    QCOMPARE(*a->sell, (Prices{2200, 1760, 1320}));
    QCOMPARE(a->stock.size(), 1);
    QCOMPARE(a->stock[0].count, 2);
    QCOMPARE(a->stock[0].probability, 0.5f);
    const PriceRow *quest = rowOf(list, "quest_doc");
    QCOMPARE(quest->cost, std::optional<quint32>(100));
    QVERIFY(!quest->buy && !quest->sell);
    // wpn_b sells at [trade]'s 1.5: 750 * 1.1.
    QCOMPARE(*rowOf(list, "wpn_b")->sell, (Prices{825, 825, 825}));
    // Anomaly reads a missing probability as 1.
    QCOMPARE(rowOf(list, "wpn_d")->stock[0].probability, 1.f);

    // Another branch, a worn item, the economy: no buying below 0.6; the
    // sell weight 0.55^0.5, the discount 1.1 * 2.
    PriceChoice choice;
    choice.buy = "buy_rich";
    choice.supplies = "supplies_rich";
    choice.condition = 0.5f;
    choice.economy = economyLevel(kDltx + "/gamedata/configs", 3, QuotedValues::SpanLines);
    QVERIFY(choice.economy);
    QCOMPARE(economyLevels(kDltx + "/gamedata/configs", QuotedValues::SpanLines), (QList<int>{1, 3}));
    const PriceList worn = priceList(model, choice);
    QCOMPARE(worn.buySection, QString("buy_rich"));
    QVERIFY(!rowOf(worn, "wpn_a")->buy);
    QCOMPARE(*rowOf(worn, "wpn_a")->sell, (Prices{3262, 2609, 1955}));
    QCOMPARE(rowOf(worn, "wpn_a")->stock[0].count, 5);
    choice.condition = 0.6f; // at the factor itself the trader buys
    QVERIFY(rowOf(priceList(model, choice), "wpn_a")->buy);
}

void TestPrices::commandLine()
{
    const QStringList base{"prices", "--game", kDltx, "--edition", "cop", "--trader", kAshot};
    const CliResult json = cli(base + QStringList{"--json"});
    QCOMPARE(json.code, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(object.keys(), (QStringList{"condition", "items", "rules", "sections", "trader"}));
    QCOMPARE(object["trader"].toString(), kAshot);
    QCOMPARE(object["rules"].toString(), QString("dltx"));
    QCOMPARE(object["condition"].toDouble(), 1.0);
    QCOMPARE(object["sections"].toObject(),
             (QJsonObject{{"buy", "buy"}, {"sell", "sell"}, {"supplies", "supplies"}, {"discount", "discount"}}));
    const QJsonArray items = object["items"].toArray();
    QCOMPARE(items.size(), 5);
    const QJsonObject a = items[0].toObject();
    QCOMPARE(a.keys(), (QStringList{"buy", "cost", "display_name", "item", "sell", "stock"}));
    QCOMPARE(a["item"].toString(), QString("wpn_a"));
    QCOMPARE(a["cost"].toInt(), 1000);
    QCOMPARE(a["buy"].toArray(), (QJsonArray{180, 360, 540}));
    QCOMPARE(a["stock"].toArray(), (QJsonArray{QJsonObject{{"section", "supplies"}, {"count", 2}, {"probability", 0.5}}}));
    QVERIFY(items[2].toObject()["buy"].isNull());
    QVERIFY(items[2].toObject()["sell"].isNull());

    const CliResult csv = cli(base + QStringList{"--csv", "--supplies", "supplies_rich"});
    QCOMPARE(csv.code, 0);
    const QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines[0], QString("item,cost,buys_hostile,buys_neutral,buys_friendly,sells_hostile,sells_neutral,sells_friendly,stock"));
    QCOMPARE(lines[1], QString("wpn_a,1000,180,360,540,2200,1760,1320,5 x 1"));
    QCOMPARE(lines[3], QString("quest_doc,100,,,,,,,"));

    const CliResult text = cli(base);
    QCOMPARE(text.code, 0);
    QVERIFY(text.out.contains("buy: buy   sell: sell   supplies: supplies   discount: discount"));
    QVERIFY(text.out.contains(QRegularExpression("\nwpn_a +1000 +180 +360 +540 +2200 +1760 +1320 +2 x 0.5\n")));

    // Refusals: usage and exit code 2.
    for (const QStringList &bad : {QStringList{"prices", "--game", kDltx, "--edition", "cop"},
                                   base + QStringList{"--json", "--csv"}, base + QStringList{"--condition", "1.5"},
                                   base + QStringList{"--economy", "7"}}) {
        const CliResult r = cli(bad);
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.isEmpty());
    }
    QCOMPARE(cli({"prices", "--game", kDltx, "--edition", "cop", "--trader", kDltx + "/none.ltx"}).code, 2);
}

// The trade files are read beside the system tree by the rules foreseen
// from the mod files beside system.ltx; a tree that turns out DLTX by
// other marks (here a wildcard include) has them read again by its rules.
void TestPrices::foreseenRules()
{
    QTemporaryDir dir;
    const QString configs = dir.filePath("game/gamedata/configs/");
    writeBytes(configs + "system.ltx", "#include \"items\\*.ltx\"\r\n[trade]\r\n");
    writeBytes(configs + "items/a.ltx", "[wpn_a]\r\ncost = 1000\r\n");
    const QString trade = configs + "misc/trade_x.ltx";
    writeBytes(trade, "[trader]\r\nbuy_condition = buy\r\nsell_condition = sell\r\n[buy]\r\nwpn_a = 0.5, 0.5\r\n[sell]\r\nwpn_a = 1, 1\r\n");
    writeBytes(configs + "misc/mod_trade_x_mine.ltx", "![sell]\r\nwpn_a = 2, 2\r\n");
    const QStringList base{"prices", "--game", dir.filePath("game"), "--edition", "cop", "--trader", trade, "--csv"};
    const CliResult byTree = cli(base), dltx = cli(base + QStringList{"--rules", "dltx"}), vanilla = cli(base + QStringList{"--rules", "vanilla"});
    QCOMPARE(byTree.code, 0);
    QCOMPARE(byTree.out, dltx.out);
    QVERIFY(byTree.out != vanilla.out); // the mod file's factor 2 read, not the file's 1
    const CheckReport check = runModCheck({dir.filePath("game"), 2, {trade}, RulesChoice::ByTree, {}});
    const CheckReport checkDltx = runModCheck({dir.filePath("game"), 2, {trade}, RulesChoice::Dltx, {}});
    QCOMPARE(check.rules, TreeRules::Dltx);
    QCOMPARE(check.findings.size(), checkDltx.findings.size());
    for (qsizetype i = 0; i < check.findings.size(); ++i)
        QCOMPARE(check.findings[i].message, checkDltx.findings[i].message);

    // --all: the trade files with a [trader] line, in any letter case, after blanks; not a comment's.
    writeBytes(configs + "misc/trade_presets.ltx", "[x]\r\nwpn_a = 1, 1 ; [trader]\r\n;[trader]\r\n");
    writeBytes(configs + "misc/trade_y.ltx", "; y\r\n\t [Trader] ; upper\r\nbuy_condition = buy\r\nsell_condition = buy\r\n[buy]\r\n");
    const CliResult all = cli({"prices", "--game", dir.filePath("game"), "--edition", "cop", "--all"}); // a heading a trader
    QCOMPARE(all.code, 0);
    QVERIFY(all.out.contains("trade_x.ltx"));
    QVERIFY(all.out.contains("trade_y.ltx"));
    QVERIFY(!all.out.contains("trade_presets.ltx"));
}

// Several traders in one run, in each output form: each trader's part is
// what a run of that trader alone gives; --all finds the demo's two trade
// files; a relative --trader names a file of the game folder.
void TestPrices::severalTraders()
{
    const QString misc = kDemo + "/gamedata/configs/misc/";
    const QStringList base{"prices", "--game", kDemo, "--edition", "cop"};
    const QStringList both{"--trader", "gamedata/configs/misc/trade_sidorovich.ltx", "--trader", misc + "trade_barman.ltx"};
    const auto single = [&](const QString &file, const QStringList &form) { return cli(base + QStringList{"--trader", file} + form); };

    const CliResult json = cli(base + both + QStringList{"--json"});
    QCOMPARE(json.code, 0);
    const QJsonArray traders = QJsonDocument::fromJson(json.out.toUtf8())["traders"].toArray();
    QCOMPARE(traders.size(), 2);
    QCOMPARE(QFileInfo(traders[0]["trader"].toString()).fileName(), QString("trade_sidorovich.ltx"));
    QCOMPARE(traders[1].toObject(), QJsonDocument::fromJson(single(misc + "trade_barman.ltx", {"--json"}).out.toUtf8()).object());

    // CSV with the trader first, the separator a Russian spreadsheet takes.
    const CliResult csv = cli(base + QStringList{"--all", "--csv", "--csv-separator", ";"});
    QCOMPARE(csv.code, 0);
    QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QString("trader;item;cost;buys_hostile;buys_neutral;buys_friendly;sells_hostile;sells_neutral;"
                                        "sells_friendly;stock"));
    QStringList expected;
    for (const QString &name : QStringList{"trade_barman.ltx", "trade_sidorovich.ltx"}) {
        QStringList alone = single(misc + name, {"--csv", "--csv-separator", ";"}).out.split('\n', Qt::SkipEmptyParts);
        alone.removeFirst();
        for (const QString &row : alone)
            expected << name + ";" + row;
    }
    for (QString &row : lines)
        row = QFileInfo(row.section(';', 0, 0)).fileName() + ";" + row.section(';', 1);
    QCOMPARE(lines, expected);

    const CliResult text = cli(base + both);
    QCOMPARE(text.code, 0);
    QCOMPARE(text.out.count(QRegularExpression("(^|\n)trader ")), 2);

    // A file that does not exist: exit 2 with its path, whatever else is named.
    const CliResult missing = cli(base + both + QStringList{"--trader", "gamedata/configs/misc/trade_none.ltx"});
    QCOMPARE(missing.code, 2);
    QVERIFY2(missing.err.contains(QDir::toNativeSeparators("misc/trade_none.ltx")), qPrintable(missing.err));
    QCOMPARE(cli(base + QStringList{"--all", "--csv-separator", ";"}).code, 2); // a separator without --csv
}

// The first game as released: every trader has a list; Duty stocks the
// 9x19 PBP but never sells it.
void TestPrices::realTree()
{
    const QString game = QStringLiteral(KVELAR_REALDATA "/soc");
    const QString misc = game + "/gamedata/config/misc/";
    if (!QFileInfo::exists(misc + "trade_dolg.ltx"))
        QSKIP("the real tree is not here");
    for (const QString &name : QDir(misc).entryList({"trade_*.ltx"})) {
        const CliResult r = cli({"prices", "--game", game, "--edition", "soc", "--trader", misc + name, "--json"});
        QCOMPARE(r.code, 0);
        QVERIFY2(!QJsonDocument::fromJson(r.out.toUtf8())["items"].toArray().isEmpty(), qPrintable(name));
    }
    const CliResult duty = cli({"prices", "--game", game, "--edition", "soc", "--trader", misc + "trade_dolg.ltx", "--csv"});
    // As the game pays (the rows above worked by hand): 650 for the Medusa.
    QVERIFY(duty.out.contains("\nammo_9x19_pbp,120,12,59,108,,,,15 x 0.5\n"));
    QVERIFY(duty.out.contains("\naf_medusa,1000,300,650,1000,,,,\n"));

    CheckRequest request;
    request.gamePath = game;
    request.edition = 0;
    request.traderFiles = {misc + "trade_dolg.ltx"};
    const CheckReport report = runModCheck(request);
    const auto it = std::find_if(report.findings.cbegin(), report.findings.cend(), [](const Finding &f) {
        return f.code == "supply-never-sold" && f.message.contains("ammo_9x19_pbp");
    });
    QVERIFY(it != report.findings.cend());
    QCOMPARE(QFileInfo(it->file).fileName(), QString("trade_dolg.ltx"));
    QCOMPARE(it->line, 225);
    QCOMPARE(report.errors(), 0);

    // The page «Цены» gives the same figure.
    QTemporaryDir dir;
    ScriptedPlatform platform;
    platform.exeDir = dir.path();
    writeBytes(platform.exeDir + "/Kvelar.ini", cp1251("[SoC]\r\nGamePath=" + game + "\r\n[Traders_SoC]\r\nДолг=" + misc
                                                       + "trade_dolg.ltx\r\n"));
    TForm1 form(platform);
    form.controls()->BitBtn1->click();
    form.controls()->PageControl1->setCurrentWidget(form.findChild<QWidget *>("PricesSheet"));
    auto *table = form.findChild<QTreeWidget *>("PricesTable");
    const QList<QTreeWidgetItem *> medusa = table->findItems("af_medusa", Qt::MatchExactly, 0);
    QCOMPARE(medusa.size(), 1);
    QCOMPARE(medusa[0]->text(3), QString("650")); // buys at neutral relation
}

// The page on the demo mod: trader and branch, sort, filter, CSV, the
// viewer, and a price saved in the editor and taken back with Ctrl+Z.
void TestPrices::page()
{
    QTemporaryDir dir;
    const QString game = dir.filePath("demo-mod");
    copyTree(kDemo, game);
    const QString configs = game + "/gamedata/configs/";
    const QString sidorovich = configs + "misc/trade_sidorovich.ltx";
    // A fault for the page to mark: a third factor on the outfit's sell line.
    writeBytes(sidorovich, readBytes(sidorovich).replace("novice_outfit       = 1.5, 3", "novice_outfit       = 1.5, 3, 4"));
    ScriptedPlatform platform;
    platform.exeDir = dir.filePath("program");
    writeBytes(platform.exeDir + "/Kvelar.ini", cp1251("[CoP]\r\nGamePath=" + game + "\r\n[Traders_CoP]\r\nСидорович=" + sidorovich
                                                       + "\r\nБармен=" + configs + "misc/trade_barman.ltx\r\n"));
    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();
    ui.RadioGroup1->setItemIndex(2);
    ui.BitBtn1->click();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    auto *sheet = form.findChild<QWidget *>("PricesSheet");
    auto *trader = form.findChild<QComboBox *>("PricesTrader");
    auto *table = form.findChild<QTreeWidget *>("PricesTable");
    auto *filter = form.findChild<QLineEdit *>("PricesFilter");
    QVERIFY(sheet && trader && table && filter);
    ui.PageControl1->setCurrentWidget(sheet);
    QCOMPARE(trader->count(), 2);
    QCOMPARE(trader->currentText(), QString("Сидорович"));
    const auto rowTexts = [&] {
        QStringList rows;
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = table->topLevelItem(i);
            if (!row->isHidden())
                rows << QStringList{row->text(0), row->text(1), row->text(4), row->text(7), row->text(8)}.join(' ').trimmed();
        }
        return rows;
    };
    // Item, price, buys from a friend, sells to a friend, stock.
    QCOMPARE(rowTexts(), (QStringList{"wpn_pm 1500 750 1800 2 x 0.5", "ammo_9x18_fmj 40 16 48 10 x 1",
                                      "novice_outfit 2500 2500 3750 1 x 0"}));
    QVERIFY(table->topLevelItem(2)->toolTip(0).contains("3 множителя"));
    QVERIFY(!table->topLevelItem(2)->icon(0).isNull());
    QVERIFY(table->topLevelItem(0)->toolTip(0).isEmpty());

    // The other supplies branch.
    auto *supplies = form.findChild<QComboBox *>("PricesList_buy_supplies");
    QVERIFY(supplies);
    QCOMPARE(supplies->currentText(), QString("supplies_start  (по умолчанию)"));
    supplies->setCurrentIndex(0);
    QCOMPARE(rowTexts(), (QStringList{"wpn_pm 1500 750 1800", "ammo_9x18_fmj 40 16 48", "novice_outfit 2500 2500 3750",
                                      "wpn_ak74 9000 9000 9000 1 x 0.5", "ammo_5.45x39_fmj 70 70 70 5 x 0.8"}));

    // Sorted by price, then filtered.
    table->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(table->topLevelItem(0)->text(0), QString("ammo_9x18_fmj"));
    QCOMPARE(table->topLevelItem(4)->text(0), QString("wpn_ak74"));
    QTest::keyClicks(filter, "AMMO");
    QCOMPARE(rowTexts(), (QStringList{"ammo_9x18_fmj 40 16 48", "ammo_5.45x39_fmj 70 70 70 5 x 0.8"}));

    // CSV of what is shown, through the save dialog.
    const QString csv = dir.filePath("prices.csv");
    platform.saveAnswers.enqueue(csv);
    form.findChild<QPushButton *>("PricesSaveCsv")->click();
    QCOMPARE(platform.saveRequests.size(), 1);
    // The trader's name proposed; ';' between cells, as a Russian spreadsheet reads them.
    QCOMPARE(QFileInfo(platform.saveRequests.first().initialDir).fileName(), QString("trade_sidorovich.csv"));
    QCOMPARE(QString::fromUtf8(readBytes(csv)),
             QString("item;cost;buys_hostile;buys_neutral;buys_friendly;sells_hostile;sells_neutral;sells_friendly;stock\n"
                     "ammo_9x18_fmj;40;12;14;16;80;64;48;\n"
                     "ammo_5.45x39_fmj;70;70;70;70;70;70;70;5 x 0.8\n"));
    platform.saveRequests.clear();
    form.findChild<QPushButton *>("PricesSaveCsv")->click(); // cancelled: nothing written
    QCOMPARE(platform.saveRequests.size(), 1);

    // Double-click on what the trader pays: the trade file's line.
    table->setCurrentItem(table->topLevelItem(0), 4);
    form.prices().TableDoubleClick();
    QCOMPARE(QDir::fromNativeSeparators(platform.viewerStarts.last()), sidorovich);
    QCOMPARE(form.findChild<QLabel *>("PricesStatus")->text(), QDir::toNativeSeparators(sidorovich) + ", строка 9");
    // On the price: the item's own cost line.
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        if (table->topLevelItem(i)->text(0) == "wpn_pm")
            table->setCurrentItem(table->topLevelItem(i), 1);
    form.prices().TableDoubleClick();
    QCOMPARE(QFileInfo(platform.viewerStarts.last()).fileName().toLower(), QString("weapons.ltx"));
    QVERIFY(form.findChild<QLabel *>("PricesStatus")->text().endsWith(", строка 13"));

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        filter->clear();
        QDir().mkpath(shots);
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(shots + "/demo-prices.png"));
    }

    // One item across every trader: Sidorovich's own row, and the barman,
    // who lists no pistol, at [trade]'s factors (1: its price).
    filter->clear();
    table->sortByColumn(-1, Qt::AscendingOrder);
    auto *acrossButton = form.findChild<QPushButton *>("PricesAcrossTraders");
    auto *across = form.findChild<QTreeWidget *>("PricesAcross");
    QVERIFY(acrossButton && across);
    const QList<QTreeWidgetItem *> pm = table->findItems("wpn_pm", Qt::MatchExactly, 0);
    QCOMPARE(pm.size(), 1);
    table->setCurrentItem(pm[0]);
    acrossButton->click();
    QVERIFY(!across->isHidden() && table->isHidden());
    QCOMPARE(across->topLevelItemCount(), 2);
    const auto acrossRow = [&](int i) {
        QStringList cells;
        for (int c = 0; c < across->columnCount(); ++c)
            cells << across->topLevelItem(i)->text(c);
        return cells.join(' ').trimmed();
    };
    // At each trader's fallback branches: Sidorovich's starting stock.
    QCOMPARE(acrossRow(0), QString("Сидорович 1500 450 600 750 3000 2400 1800 2 x 0.5"));
    QCOMPARE(acrossRow(1), QString("Бармен 1500 1500 1500 1500 1500 1500 1500"));
    if (!shots.isEmpty())
        QVERIFY(form.grab().save(shots + "/demo-prices-across.png"));
    acrossButton->click();
    QVERIFY(across->isHidden() && !table->isHidden());

    // A price saved in the editor shows here; Ctrl+Z brings both back.
    filter->clear();
    ui.PageControl1->setCurrentWidget(ui.TabSheet2);
    const QStringList catalogue = ui.CheckListBox1->texts();
    ui.CheckListBox1->setItemIndex(int(catalogue.indexOf("wpn_pm")));
    emit ui.CheckListBox1->clicked();
    ui.Edit7->selectAll();
    QTest::keyClick(ui.Edit7, Qt::Key_Backspace);
    QTest::keyClicks(ui.Edit7, "2000");
    ui.BitBtn9->click();
    QVERIFY(platform.messages.isEmpty());
    ui.PageControl1->setCurrentWidget(sheet);
    QVERIFY(rowTexts().contains("wpn_pm 2000 1000 2400"));
    ui.PageControl1->setCurrentWidget(ui.TabSheet2);
    ui.CheckListBox1->setFocus();
    QTest::keyClick(ui.CheckListBox1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ui.Edit7->text(), QString("1500"));
    ui.PageControl1->setCurrentWidget(sheet);
    QVERIFY(rowTexts().contains("wpn_pm 1500 750 1800"));
}

// The page's own terms on Anomaly's rules: the economy levels by name, the
// item's condition, and the slider's relation beside the fixed three.
void TestPrices::pageTerms()
{
    QTemporaryDir dir;
    ScriptedPlatform platform;
    platform.exeDir = dir.path();
    writeBytes(platform.exeDir + "/Kvelar.ini", cp1251("[CoP]\r\nGamePath=" + kDltx + "\r\n[Traders_CoP]\r\nАшот=" + kAshot + "\r\n"));
    TForm1 form(platform);
    form.controls()->RadioGroup1->setItemIndex(2);
    form.controls()->BitBtn1->click();
    form.controls()->PageControl1->setCurrentWidget(form.findChild<QWidget *>("PricesSheet"));
    auto *table = form.findChild<QTreeWidget *>("PricesTable");
    auto *economy = form.findChild<QComboBox *>("PricesEconomy");
    auto *condition = form.findChild<QSpinBox *>("PricesCondition");
    auto *relation = form.findChild<QSlider *>("PricesRelation");
    QVERIFY(table && economy && condition && relation);
    QCOMPARE(economy->count(), 3);
    QCOMPARE(economy->itemText(1), QString("1 — турист"));
    QCOMPARE(economy->itemText(2), QString("3 — выживальщик"));
    const auto row = [&](const QString &item) {
        const QList<QTreeWidgetItem *> rows = table->findItems(item, Qt::MatchExactly, 0);
        return rows.size() == 1 ? rows[0] : nullptr;
    };
    // The columns 10 and 11 follow the slider; at its ends they are the
    // enemy's and the friend's figures.
    QVERIFY(row("wpn_a"));
    QCOMPARE(table->headerItem()->text(10), QString("Покупает:\nпри +500"));
    for (const auto &[at, buys, sells] : {std::tuple{1000, 4, 7}, std::tuple{-1000, 2, 5}}) {
        relation->setValue(at);
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *r = table->topLevelItem(i);
            QCOMPARE(r->text(10), r->text(buys));
            QCOMPARE(r->text(11), r->text(sells));
        }
    }
    QCOMPARE(table->headerItem()->text(11), QString("Продаёт:\nпри −1000"));
    // Half way to a friend: what the engine gives at +500 (the factors of
    // wpn_a here are 0.54 and 0.18, so 0.18 + 0.36 × 0.75 = 0.45).
    relation->setValue(500);
    QCOMPARE(row("wpn_a")->text(10), QString::number(enginePrice(1000, 0.54f, 0.18f, 500, true, PriceTerms{PriceRules::Anomaly})));
    QCOMPARE(row("wpn_a")->text(10), QString("450"));

    // A worn item (above the trader's 0.6, below which it buys nothing): the
    // same figures as the command line's --condition.
    condition->setValue(70);
    const CliResult worn = cli({"prices", "--game", kDltx, "--edition", "cop", "--trader", kAshot, "--csv", "--condition", "0.7"});
    QCOMPARE(worn.code, 0);
    const QStringList cells = worn.out.split('\n').value(1).split(',');
    QCOMPARE(cells.value(0), QString("wpn_a"));
    QCOMPARE(row("wpn_a")->text(4), cells.value(4));
    QCOMPARE(row("wpn_a")->text(7), cells.value(7));
    QVERIFY(row("wpn_a")->text(4).toInt() < 540);
    condition->setValue(50);
    QCOMPARE(row("wpn_a")->text(4), QString("—"));
    QVERIFY(row("wpn_a")->text(7).toInt() > 0);
    condition->setValue(70);

    // An economy level multiplies the discount: the survivalist's pays less.
    const int neutral = row("wpn_a")->text(3).toInt();
    economy->setCurrentIndex(2);
    QVERIFY(row("wpn_a")->text(3).toInt() < neutral);
}

// Supplies main() with a QApplication, which the window test needs. The moc output is included
// after it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPrices)
#include "test_prices.moc"
