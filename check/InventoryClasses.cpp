#include "check/InventoryClasses.h"

#include <QSet>
#include <initializer_list>

namespace Kvelar {
namespace {

// The class ids an engine registers with an object that derives from its
// inventory item (CInventoryItem, whose Load reads "cost" with r_u32, which
// stops the game where there is none): every class whose server entity is a
// CSE_ALifeItem kind, and the rockets (CExplosiveRocket). Taken from the
// engines' own registration, object_factory_register.cpp with clsid_game.h.

// The first game: OGSR-Engine, ogsr_engine/COMMON_AI/object_factory_register.cpp,
// and the script classes the first game's class_registrator.script adds
// with the same objects (the later engines register those themselves, with
// TEXT2CLSID).
const std::initializer_list<const char *> firstGame{
    "E_STLK", "SCRPTART", "TORCH_S", "WP_AK74", "WP_BINOC", "WP_BM16", "WP_GROZA", "WP_HPSA", "WP_KNIFE", "WP_LR300", "WP_PM",
    "WP_RG6", "WP_RPG7", "WP_SCOPE", "WP_SHOTG", "WP_SVD", "WP_SVU", "WP_USP45", "WP_VAL", "WP_VINT", "WP_WALTH",
    "AF_BAST", "AF_BDROP", "AF_BGRAV", "AF_DUMMY", "AF_EBALL", "AF_FBALL", "AF_GALAN", "AF_GRAVI",
    "AF_MBALL", "AF_NEEDL", "AF_RHAIR", "AF_THORN", "AF_ZUDA", "AMMO", "ARTEFACT", "A_M209", "A_OG7B",
    "A_VOG25", "DET_ADVA", "DET_ELIT", "DET_SCIE", "DET_SIMP", "D_PDA", "D_SIMDET", "D_TORCH", "EQU_EXO",
    "EQU_MLTR", "EQU_SCIE", "EQU_STLK", "G_F1", "G_FAKE", "G_RGD5", "G_RPG7", "II_ANTIR", "II_ATTCH",
    "II_BANDG", "II_BOLT", "II_BOTTL", "II_DOC", "II_EXPLO", "II_FOOD", "II_MEDKI", "W_AK74", "W_BINOC",
    "W_BM16", "W_FN2000", "W_FORT", "W_GLAUNC", "W_GROZA", "W_HPSA", "W_KNIFE", "W_LR300", "W_PM", "W_RG6",
    "W_RPG7", "W_SCOPE", "W_SHOTGN", "W_SILENC", "W_SVD", "W_SVU", "W_USP45", "W_VAL", "W_VINT", "W_WALTHR",
    "W_WMAGAZ", "W_WMAGGL"
};

// The later games: OpenXRay xray-16, src/xrServerEntities/object_factory_register.cpp.
const std::initializer_list<const char *> laterGames{
    "AF_BAST", "AF_BDROP", "AF_BGRAV", "AF_CTA", "AF_DUMMY", "AF_EBALL", "AF_FBALL", "AF_GALAN", "AF_GRAVI",
    "AF_MBALL", "AF_NEEDL", "AF_RHAIR", "AF_THORN", "AF_ZUDA", "AMMO", "ARTEFACT", "A_M209", "A_OG7B",
    "A_VOG25", "D_ADVANC", "D_ELITE", "D_FLARE", "D_PDA", "D_SCIENT", "D_SIMDET", "D_TORCH", "EQU_EXO",
    "EQU_MLTR", "EQU_SCIE", "EQU_STLK", "EQ_BAKPK", "EQ_HLMET", "E_STLK", "G_F1", "G_FAKE", "G_RGD5",
    "G_RPG7", "II_ANTIR", "II_ATTCH", "II_BANDG", "II_BOLT", "II_BOTTL", "II_DOC", "II_EXPLO", "II_FOOD",
    "II_MEDKI", "MP_PLBAG", "SCRPTART", "TORCH_S", "WP_AK74", "WP_BINOC", "WP_BM16", "WP_GROZA", "WP_HPSA",
    "WP_KNIFE", "WP_LR300", "WP_PM", "WP_RG6", "WP_RPG7", "WP_SCOPE", "WP_SHOTG", "WP_SVD", "WP_SVU",
    "WP_USP45", "WP_VAL", "WP_VINT", "WP_WALTH", "W_AK74", "W_BINOC", "W_BM16", "W_FN2000", "W_FORT",
    "W_GLAUNC", "W_GROZA", "W_HPSA", "W_KNIFE", "W_LR300", "W_PM", "W_RG6", "W_RPG7", "W_SCOPE", "W_SHOTGN",
    "W_SILENC", "W_SVD", "W_SVU", "W_USP45", "W_VAL", "W_VINT", "W_WALTHR", "W_WMAGAZ", "W_WMAGGL"
};

// DLTX trees: xray-monolith, src/xrServerEntities/object_factory_register.cpp.
const std::initializer_list<const char *> dltxEngine{
    "AF_BAST", "AF_BDROP", "AF_BGRAV", "AF_CTA", "AF_DUMMY", "AF_EBALL", "AF_FBALL", "AF_GALAN", "AF_GRAVI",
    "AF_MBALL", "AF_NEEDL", "AF_RHAIR", "AF_THORN", "AF_ZUDA", "AMMO", "ARTEFACT", "A_M209", "A_OG7B",
    "A_VOG25", "D_ADVANC", "D_CUSTOM", "D_DSMETR", "D_ELITE", "D_FLALIT", "D_FLARE", "D_PDA", "D_SCIENT",
    "D_SIMDET", "D_TORCH", "EQU_EXO", "EQU_MLTR", "EQU_SCIE", "EQU_STLK", "EQ_BAKPK", "EQ_HLMET", "E_STLK",
    "G_F1", "G_FAKE", "G_RGD5", "G_RPG7", "II_ANTIR", "II_ATTCH", "II_BANDG", "II_BOLT", "II_BOTTL",
    "II_DOC", "II_EXPLO", "II_FOOD", "II_MEDKI", "MP_PLBAG", "SCRPTART", "TORCH_S", "WP_AK74", "WP_BINOC",
    "WP_BM16", "WP_GROZA", "WP_HPSA", "WP_KNIFE", "WP_LR300", "WP_PM", "WP_RG6", "WP_RPG7", "WP_SCOPE",
    "WP_SHOTG", "WP_SVD", "WP_SVU", "WP_USP45", "WP_VAL", "WP_VINT", "WP_WALTH", "W_AK74", "W_BINOC",
    "W_BM16", "W_FN2000", "W_FORT", "W_GLAUNC", "W_GROZA", "W_HPSA", "W_KNIFE", "W_LR300", "W_PM", "W_RG6",
    "W_RPG7", "W_SCOPE", "W_SHOTGN", "W_SILENC", "W_SVD", "W_SVU", "W_USP45", "W_VAL", "W_VINT", "W_WALTHR",
    "W_WMAGAZ", "W_WMAGGL"
};

QSet<QString> setOf(std::initializer_list<const char *> ids)
{
    QSet<QString> set;
    for (const char *id : ids)
        set.insert(QString::fromLatin1(id));
    return set;
}

} // namespace

bool readsCost(const QString &classId, int edition, TreeRules rules)
{
    static const QSet<QString> soc = setOf(firstGame), later = setOf(laterGames), dltx = setOf(dltxEngine);
    const QSet<QString> &set = rules == TreeRules::Dltx ? dltx : edition == 0 ? soc : later;
    return set.contains(classId);
}

} // namespace Kvelar
