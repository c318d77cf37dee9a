#include <engine/elementary.h>

#include <engine/double_80.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace elementary {
namespace {

// Made by tools/elementary_constants.py.
// 2/pi = sum of TWO_OVER_PI[k] * 2^(-32 (k + 1)), k = 0 .. 527.
constexpr std::array<std::uint32_t, 528> TWO_OVER_PI = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
    0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C,
    0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484, 0xE99C7026, 0xB45F7E41,
    0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D,
    0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08,
    0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D, 0xA9E39161, 0x5EE61B08,
    0x6599855F, 0x14A06840, 0x8DFFD880, 0x4D732731, 0x06061556, 0xCA73A8C9,
    0x60E27BC0, 0x8C6B47C4, 0x19C367CD, 0xDCE8092A, 0x8359C476, 0x8B961CA6,
    0xDDAF44D1, 0x5719053E, 0xA5FF0705, 0x3F7E33E8, 0x32C2DE4F, 0x98327DBB,
    0xC33D26EF, 0x6B1E5EF8, 0x9F3A1F35, 0xCAF27F1D, 0x87F12190, 0x7C7C246A,
    0xFA6ED577, 0x2D30433B, 0x15C614B5, 0x9D19C3C2, 0xC4AD414D, 0x2C5D000C,
    0x467D862D, 0x71E39AC6, 0x9B006233, 0x7CD2B497, 0xA7B4D555, 0x37F63ED7,
    0x1810A3FC, 0x764D2A9D, 0x64ABD770, 0xF87C6357, 0xB07AE715, 0x175649C0,
    0xD9D63B38, 0x84A7CB23, 0x24778AD6, 0x23545AB9, 0x1F001B0A, 0xF1DFCE19,
    0xFF319F6A, 0x1E666157, 0x9947FBAC, 0xD87F7EB7, 0x652289E8, 0x3260BFE6,
    0xCDC4EF09, 0x366CD43F, 0x5DD7DE16, 0xDE3B5892, 0x9BDE2822, 0xD2E88628,
    0x4D58E232, 0xCAC616E3, 0x08CB7DE0, 0x50C017A7, 0x1DF35BE0, 0x1834132E,
    0x62128301, 0x48835B8E, 0xF57FB0AD, 0xF2E91E43, 0x4A48D367, 0x10D8DDAA,
    0x425FAECE, 0x616AA428, 0x0AB499D3, 0xF2A6067F, 0x775C83C2, 0xA3883C61,
    0x78738A5A, 0x8CAFBDD7, 0x6F63A62D, 0xCBBFF4EF, 0x818D67C1, 0x2645CA55,
    0x36D9CAD2, 0xA8288D61, 0xC277C912, 0x1426049B, 0x4612C459, 0xC444C5C8,
    0x91B24DF3, 0x1700AD43, 0xD4E54929, 0x10D5FDFC, 0xBE00CC94, 0x1EEECE70,
    0xF53E1380, 0xF1ECC3E7, 0xB328F8C7, 0x9405933E, 0x71C1B309, 0x2EF3450B,
    0x9C12887B, 0x20AB9FB5, 0x2EC29247, 0x2F327B6D, 0x550C90A7, 0x721FE76B,
    0x96CB314A, 0x1679E279, 0x4189DFF4, 0x9794E884, 0xE6E29731, 0x996BED88,
    0x365F5F0E, 0xFDBBB49A, 0x486CA467, 0x42727132, 0x5D8DB815, 0x9F09E5BC,
    0x25318D39, 0x74F71C05, 0x30010C0D, 0x68084B58, 0xEE2C90AA, 0x4702E774,
    0x24D6BDA6, 0x7DF77248, 0x6EEF169F, 0xA6948EF6, 0x91B45153, 0xD1F20ACF,
    0x3398207E, 0x4BF56863, 0xB25F3EDD, 0x035D407F, 0x89852952, 0x55C06437,
    0x10D86D32, 0x4832754C, 0x5BD4714E, 0x6E5445C1, 0x090B69F5, 0x2AD56614,
    0x9D072750, 0x045DDB3B, 0xB4C576EA, 0x17F9877D, 0x6B49BA27, 0x1D296996,
    0xACCCC654, 0x14AD6AE2, 0x9089D988, 0x50722CBE, 0xA4049407, 0x777030F3,
    0x27FC00A8, 0x71EA49C2, 0x663DE064, 0x83DD9797, 0x3FA3FD94, 0x438C860D,
    0xDE41319D, 0x39928C70, 0xDDE7B717, 0x3BDF082B, 0x3715A080, 0x5C93805A,
    0x921110D8, 0xE80FAF80, 0x6C4BFFDB, 0x0F903876, 0x185915A5, 0x62BBCB61,
    0xB989C7BD, 0x401004F2, 0xD2277549, 0xF6B6EBBB, 0x22DBAA14, 0x0A2F2689,
    0x76836433, 0x3B091A94, 0x0EAA3A51, 0xC2A31DAE, 0xEDAF1226, 0x5C4DC26D,
    0x9C7A2D97, 0x56C0833F, 0x03F6F009, 0x8C402B99, 0x316D07B4, 0x3915200C,
    0x5BC3D8C4, 0x92F54BAD, 0xC6A5CA4E, 0xCD37A736, 0xA9E69492, 0xAB6842DD,
    0xDE6319EF, 0x8C76528B, 0x6837DBFC, 0xABA1AE31, 0x15DFA1AE, 0x00DAFB0C,
    0x664D64B7, 0x05ED3065, 0x29BF5657, 0x3AFF47B9, 0xF96AF3BE, 0x75DF9328,
    0x3080ABF6, 0x8C6615CB, 0x040622FA, 0x1DE4D9A4, 0xB33D8F1B, 0x5709CD36,
    0xE9424EA4, 0xBE13B523, 0x331AAAF0, 0xA8654FA5, 0xC1D20F3F, 0x0BCD785B,
    0x76F92304, 0x8B7B7217, 0x8953A6C6, 0xE26E6F00, 0xEBEF584A, 0x9BB7DAC4,
    0xBA66AACF, 0xCF761D02, 0xD12DF1B1, 0xC1998C77, 0xADC3DA48, 0x86A05DF7,
    0xF480C62F, 0xF0AC9AEC, 0xDDBC5C3F, 0x6DDED01F, 0xC790B6DB, 0x2A3A25A3,
    0x9AAF0093, 0x53AD0457, 0xB6B42D29, 0x7E804BA7, 0x07DA0EAA, 0x76A1597B,
    0x2A12162D, 0xB7DCFDE5, 0xFAFEDB89, 0xFDBE896C, 0x76E4FCA9, 0x0670803E,
    0x156E85FF, 0x87FD073E, 0x28336761, 0x86182AEA, 0xBD4DAFE7, 0xB36E6D8F,
    0x3967955B, 0xBF3148D7, 0x8416DF30, 0x432DC735, 0x6125CE70, 0xC9B8CB30,
    0xFD6CBFA2, 0x00A4E46C, 0x05A0DD5A, 0x476F21D2, 0x1262845C, 0xB9496170,
    0xE0566B01, 0x52993755, 0x50B7D51E, 0xC4F1335F, 0x6E13E430, 0x5DA92E85,
    0xC3B21D36, 0x32A1A4B7, 0x08D4B1EA, 0x21F716E4, 0x698F77FF, 0x2780030C,
    0x2D408DA0, 0xCD4F99A5, 0x20D3A2B3, 0x0A5D2F42, 0xF9B4CBDA, 0x11D0BE7D,
    0xC1DB9BBD, 0x17AB81A2, 0xCA5C6A08, 0x17552E55, 0x0027F014, 0x7F8607E1,
    0x640B148D, 0x4196DEBE, 0x872AFDDA, 0xB6256B34, 0x897BFEF3, 0x059EBFB9,
    0x4F6A68A8, 0x2A4A5AC4, 0x4FBCF82D, 0x985AD795, 0xC7F48D4D, 0x0DA63A20,
    0x5F57A4B1, 0x3F149538, 0x800120CC, 0x86DD71B6, 0xDEC9F560, 0xBF11654D,
    0x6B0701AC, 0xB08CD0C0, 0xB2485551, 0x0EFB1EC3, 0x72953B06, 0xA33540C0,
    0x7BDC06CC, 0x45E0FA29, 0x4EC8CAD6, 0x41F3E8DE, 0x647CD864, 0x9B31BED9,
    0xC397A4D4, 0x5877C5E3, 0x6913DAF0, 0x3C3ABA46, 0x18465F75, 0x55F5BDD2,
    0xC6926E5D, 0x2EACED44, 0x0E423E1C, 0x87C461E9, 0xFD29F3D6, 0xE7CA7C22,
    0x35916FC5, 0xE0088DD7, 0xFFE26A6E, 0xC6FDB0C1, 0x0893745D, 0x7CB2AD6B,
    0x9D6ECD7B, 0x723E6A11, 0xC6A9CFF7, 0xDF7329BA, 0xC9B55100, 0xB70DB2E2,
    0x24BA7460, 0x7DE58AD8, 0x742C150D, 0x0C188194, 0x667E1629, 0x01767A9F,
    0xBEFDFDEF, 0x4556367E, 0xD913D9EC, 0xB9BA8BFC, 0x97C427A8, 0x31C36EF1,
    0x36C59456, 0xA8D8B5A8, 0xB40ECCCF, 0x2D891234, 0x576F8956, 0x2CE3CE99,
    0xB920D6AA, 0x5E6B9C2A, 0x3ECC5F11, 0x4A0BFDFB, 0xF4E16D3B, 0x8E2C86E2,
    0x84D4E9A9, 0xB4FCD1EE, 0xEFC9352E, 0x61392F44, 0x2138C8D9, 0x1B0AFC81,
    0x6A4AFBD8, 0x1C2F84B4, 0x538C994E, 0xCC2254DC, 0x552AD6C6, 0xC096190B,
    0xB8701A64, 0x9569605A, 0x26EE523F, 0x0F117F11, 0xB5F4F5CB, 0xFC2DBC34,
    0xEEBC34CC, 0x5DE8605E, 0xDD9B8E67, 0xEF3392B8, 0x17C99B58, 0x61BC57E1,
    0xC6835110, 0x3ED84871, 0xDDDD1C2D, 0xA118AF46, 0x2C21D7F3, 0x59987AD9,
    0xC0549EFA, 0x864FFC06, 0x56AE79E5, 0x36228922, 0xAD38DC93, 0x67AAE855,
    0x3826829B, 0xE7CAA40D, 0x51B13399, 0x0ED7A948, 0x0569F0B2, 0x65A7887F,
    0x974C8836, 0xD1F9B392, 0x214A827B, 0x21CF98DC, 0x9F405547, 0xDC3A74E1,
    0x42EB67DF, 0x9DFE5FD4, 0x5EA4677B, 0x7AACBAA2, 0xF6552388, 0x2B55BA41,
    0x086E5986, 0x2A218347, 0x39E6E389, 0xD49EE540, 0xFB49E956, 0xFFCA0F1C,
    0x8A59C52B, 0xFA94C5C1, 0xD3CFC50F, 0xAE5ADB86, 0xC5476243, 0x853B8621,
    0x94792C87, 0x61107B4C, 0x2A1A2C80, 0x12BF4390, 0x2688893C, 0x78E4C4A8,
    0x7BDBE5C2, 0x3AC4EAF4, 0x268A67F7, 0xBF920D2B, 0xA365B193, 0x3D0B7CBD,
    0xDC51A463, 0xDD27DDE1, 0x6919949A, 0x9529A828, 0xCE68B4ED, 0x09209F44,
    0xCA984E63, 0x8270237C, 0x7E32B90F, 0x8EF5A7E7, 0x561408F1, 0x212A9DB5,
    0x4D7E6F51, 0x19A5ABF9, 0xB5D6DF82, 0x61DD9602, 0x36169F3A, 0xC4A1A283,
    0x6DED727A, 0x8D39A9B8, 0x825C326B, 0x5B2746ED, 0x34007700, 0xD255F4FC,
    0x4D590180, 0x71E0E13F, 0x89B295F3, 0x64A8F1AE, 0xA74B38FC, 0x4CEAB2BB,
    0x47270BAB, 0xC3A734BA, 0x6052DD34, 0xF8563AEB, 0x7E8A31BB, 0x365895B7,
};
constexpr DOUBLE_80 HALF_PI = {0xC90FDAA22168C235p-63L, -0xECE675D1FC8F8CBBp-129L};
// pi/2 = sum of the HALF_PI_PIECES and less than 2^-165: the first three have 34 bits each,
// so that their products with a whole number below 2^30 are exact.
constexpr std::array<Float_80, 4> HALF_PI_PIECES = {
    0xC90FDAA200000000p-63L,
    0x85A308D300000000p-97L,
    0x98CC517000000000p-132L,
    0xDC1CD129024E088Ap-167L,
};
constexpr Float_80 TWO_OVER_PI_80 = 0xA2F9836E4E44152Ap-64L;
// ln 2 = sum of the LN2_PIECES and less than 2^-160: the first two have 48 bits each, so
// that their products with a whole number below 2^15 are exact.
constexpr std::array<Float_80, 3> LN2_PIECES = {
    0xB17217F7D1CF0000p-64L,
    0xF35793C767300000p-113L,
    0xFCBDABD03CD0C99Dp-166L,
};
constexpr Float_80 INVERSE_LN2 = 0xB8AA3B295C17F0BCp-63L;
// exp r = 1 + r + r^2 (E[0] + r E[1] + ...)
constexpr std::array<Float_80, 16> EXPONENTIAL = {
    0x8000000000000000p-64L,
    0xAAAAAAAAAAAAAAABp-66L,
    0xAAAAAAAAAAAAAAABp-68L,
    0x8888888888888889p-70L,
    0xB60B60B60B60B60Bp-73L,
    0xD00D00D00D00D00Dp-76L,
    0xD00D00D00D00D00Dp-79L,
    0xB8EF1D2AB6399C7Dp-82L,
    0x93F27DBBC4FAE397p-85L,
    0xD7322B3FAA271C7Fp-89L,
    0x8F76C77FC6C4BDAAp-92L,
    0xB092309D43684BE5p-96L,
    0xC9CBA54603E4E906p-100L,
    0xD73F9F399DC0F88Fp-104L,
    0xD73F9F399DC0F88Fp-108L,
    0xCA963B81856A5359p-112L,
};
// ln m for m in [1, 2): m * LOG_TABLE[j].Inverse lies within 2^-8 of 1 for the m whose
// first 7 bits after the point are j, and LOG_TABLE[j].Log = -ln Inverse to 128 bits.
struct LOG_ROW {
  Float_80 Inverse;
  DOUBLE_80 Log;
};
constexpr std::array<LOG_ROW, 128> LOG_TABLE = {{
    {0xFF00FF0000000000p-64L, {0xFF805615885E02D0p-72L, 0x86B56A5F7F621444p-137L}},
    {0xFD08E50000000000p-64L, {0xBEE24F3C0856EB09p-70L, 0xA5120608DC0312EFp-136L}},
    {0xFB18850000000000p-64L, {0x9E752EFA352E3E8Ap-69L, -0xB4454E1DE1113AD7p-134L}},
    {0xF92FB20000000000p-64L, {0xDCFE057D7C8D081Fp-69L, -0xB997BF21CB02C9ADp-134L}},
    {0xF74E400000000000p-64L, {0x8D86C8491ECC7E16p-68L, 0xA2C41DFCCD259FEEp-133L}},
    {0xF574040000000000p-64L, {0xAC52DABE4726E0E3p-68L, 0xA8E74F1FCFEA92CFp-133L}},
    {0xF3A0D50000000000p-64L, {0xCAE41B66471FA0F3p-68L, 0x83B0FA78540F1E6Ep-133L}},
    {0xF1D48C0000000000p-64L, {0xE93B5916D85AE50Fp-68L, 0xF0F10B54B50EB085p-135L}},
    {0xF00F010000000000p-64L, {0x83ACC124C7238E05p-67L, -0x96B3FDA3E74E12A8p-133L}},
    {0xEE500F0000000000p-64L, {0x929FB09050A0C4ECp-67L, -0x92CF1817BCEAA455p-133L}},
    {0xEC97910000000000p-64L, {0xA176E6CD32378D42p-67L, -0xAC17F57A4D737D49p-133L}},
    {0xEAE5640000000000p-64L, {0xB032C569BA861DCFp-67L, -0x8B1D798C2871FEB1p-135L}},
    {0xE939650000000000p-64L, {0xBED3B483D8967746p-67L, 0x90200DD4BDC0A698p-133L}},
    {0xE793730000000000p-64L, {0xCD5A1129019D77E3p-67L, 0xCC3990462E84EB5Ep-132L}},
    {0xE5F36D0000000000p-64L, {0xDBC63E95876D8406p-67L, 0xF0B88AE5553DBDCBp-134L}},
    {0xE459330000000000p-64L, {0xEA189D4B659B0A96p-67L, 0xDD7773D0FE0D33C2p-134L}},
    {0xE2C4A70000000000p-64L, {0xF85181C88B164FD0p-67L, -0xD0C48B83F6803E0Cp-134L}},
    {0xE135AA0000000000p-64L, {0x8338A79E52CB8F59p-66L, -0xE6F3B71180F416E6p-132L}},
    {0xDFAC1F0000000000p-64L, {0x8A3C2E373A15ED77p-66L, 0x82BD250A471640D8p-133L}},
    {0xDE27EB0000000000p-64L, {0x9133799452D6703Dp-66L, -0xE0FE3A105D12A099p-131L}},
    {0xDCA8F10000000000p-64L, {0x981EBA6323FEEAD7p-66L, -0xB99B62CDD9E4E52Cp-131L}},
    {0xDB2F170000000000p-64L, {0x9EFE1613663157E7p-66L, -0xEA3678C95AD4FF01p-132L}},
    {0xD9BA420000000000p-64L, {0xA5D1B934D2AF7C19p-66L, 0xC134BE33C4CD9F88p-132L}},
    {0xD84A5A0000000000p-64L, {0xAC99C4B4C104BAE2p-66L, 0xB6918E1FAE8A3794p-132L}},
    {0xD6DF440000000000p-64L, {0xB3566A03956A8717p-66L, -0xE4E23FE07B57017Ep-138L}},
    {0xD578E90000000000p-64L, {0xBA07C9FE01BDD3C0p-66L, -0xC785BB3C0B516678p-131L}},
    {0xD417330000000000p-64L, {0xC0AE02CE1ABFF676p-66L, 0xDA207108C03833D5p-133L}},
    {0xD2BA080000000000p-64L, {0xC7494814436A2DD3p-66L, -0xEC0A72B3B190BCBBp-132L}},
    {0xD161540000000000p-64L, {0xCDD9B2A3EFDC47CFp-66L, -0x87266345CE51EF8Bp-131L}},
    {0xD00D010000000000p-64L, {0xD45F66F84178E149p-66L, 0xF20AE636DD7E4DD9p-132L}},
    {0xCEBCF90000000000p-64L, {0xDADA8BA07DAD5BE6p-66L, 0x9FDE0955C3A23BA6p-131L}},
    {0xCD71270000000000p-64L, {0xE14B444860C657FAp-66L, 0x849E4D93DD55B073p-131L}},
    {0xCC29780000000000p-64L, {0xE7B1AC904E2F72C7p-66L, 0xD10B6030F199B666p-132L}},
    {0xCAE5D80000000000p-64L, {0xEE0DE6E55F645B87p-66L, -0xCE7349D228406B49p-131L}},
    {0xC9A6340000000000p-64L, {0xF460128552D2FF69p-66L, -0xE8E729CD14CB4746p-137L}},
    {0xC86A790000000000p-64L, {0xFAA850765BDA57FBp-66L, -0x82BF0876F2A00125p-131L}},
    {0xC732940000000000p-64L, {0x807361C56A80F0C4p-65L, 0xD52B24CAD57CFC8Cp-130L}},
    {0xC5FE740000000000p-64L, {0x838DC3066AC868F9p-65L, -0x8F8067ECC2A8A816p-130L}},
    {0xC4CE080000000000p-64L, {0x86A359ECD5BA8344p-65L, -0x9C4D6C4BC5980438p-132L}},
    {0xC3A13E0000000000p-64L, {0x89B437D09D45877Bp-65L, -0xCEB5228185870BF8p-131L}},
    {0xC278060000000000p-64L, {0x8CC069A2A11B7DDEp-65L, 0xF46C94BEFC58B887p-130L}},
    {0xC152500000000000p-64L, {0x8FC7FD124517956Cp-65L, 0x819924293AF24794p-134L}},
    {0xC0300C0000000000p-64L, {0x92CB008EFBB1CF88p-65L, 0x893A8FDF6B785BF1p-130L}},
    {0xBF112B0000000000p-64L, {0x95C9809BC4E98536p-65L, 0xA463C60833A2599Bp-131L}},
    {0xBDF59D0000000000p-64L, {0x98C38D20A20C7E8Fp-65L, -0xD6E8FA1AB65DE550p-131L}},
    {0xBCDD530000000000p-64L, {0x9BB93413FEC31694p-65L, -0xB12513E28A5E3A88p-130L}},
    {0xBBC8410000000000p-64L, {0x9EAA7BF40FB8DC83p-65L, -0x99C0642394556BA3p-130L}},
    {0xBAB6560000000000p-64L, {0xA197797C27409F91p-65L, -0x98B83E79D6F621E3p-131L}},
    {0xB9A7860000000000p-64L, {0xA4803476004E9384p-65L, 0xF37740CB5085FEC8p-135L}},
    {0xB89BC30000000000p-64L, {0xA764BAC10013A68Cp-65L, -0xA1B051EDA34DA6B9p-130L}},
    {0xB793010000000000p-64L, {0xAA4515536E933E57p-65L, 0xC5FB43C7A01D16A4p-130L}},
    {0xB68D310000000000p-64L, {0xAD215619A67F21B4p-65L, -0xF2D7918538225EACp-130L}},
    {0xB58A480000000000p-64L, {0xAFF984753C9ED684p-65L, -0xC1BC378DE1684015p-130L}},
    {0xB48A3A0000000000p-64L, {0xB2CDAB1C1F0FA313p-65L, -0x9EAA949E4C14E505p-131L}},
    {0xB38CFA0000000000p-64L, {0xB59DD82DACA21F0Fp-65L, -0xAE8AD60F156AB3DAp-133L}},
    {0xB2927C0000000000p-64L, {0xB86A178BC491BCBDp-65L, 0xCE04541CAB47F551p-131L}},
    {0xB19AB60000000000p-64L, {0xBB326FE5CEDE92EDp-65L, 0xA88CE0F3F34D4C49p-131L}},
    {0xB0A59B0000000000p-64L, {0xBDF6F10FBD7E2032p-65L, -0xF1CEE87E775BC379p-134L}},
    {0xAFB3220000000000p-64L, {0xC0B79FD906A4F812p-65L, -0x8F5D8ABBF169FD23p-130L}},
    {0xAEC33E0000000000p-64L, {0xC3748D2D985D0894p-65L, -0xC9CA16BAEEA390E1p-132L}},
    {0xADD5E60000000000p-64L, {0xC62DBED6C5A469A3p-65L, -0xAD373FF6B8C274CCp-130L}},
    {0xACEB100000000000p-64L, {0xC8E33DFA2D42653Ep-65L, 0xF9B1105414B109F7p-131L}},
    {0xAC02B00000000000p-64L, {0xCB951A289A8AC44Cp-65L, -0xFD8B57CE74579A35p-130L}},
    {0xAB1CBE0000000000p-64L, {0xCE435792E04325E1p-65L, 0x898FE55F1DB9A748p-135L}},
    {0xAA392F0000000000p-64L, {0xD0EE03C8ADCCC4C1p-65L, 0x944A65A8613C37B1p-131L}},
    {0xA957FB0000000000p-64L, {0xD39523D15ECF8296p-65L, 0xED289983B672C0EFp-131L}},
    {0xA879170000000000p-64L, {0xD638C62CC5872109p-65L, 0xB1EB85A90DF7BCD0p-130L}},
    {0xA79C7B0000000000p-64L, {0xD8D8F0BBEFE2E012p-65L, -0xE1A6FE263FE0F676p-130L}},
    {0xA6C21E0000000000p-64L, {0xDB75ACCDE79AEDAEp-65L, 0x90CCA51AC638214Dp-130L}},
    {0xA5E9F70000000000p-64L, {0xDE0F041E6D68555Dp-65L, -0xBC7D7B608A48DFCAp-131L}},
    {0xA513FD0000000000p-64L, {0xE0A500D6AF81A258p-65L, -0xF2856E79E836B0F4p-130L}},
    {0xA440290000000000p-64L, {0xE337A751FB7FC1B0p-65L, -0x947207553358D3DAp-130L}},
    {0xA36E720000000000p-64L, {0xE5C7027E6BD6A32Fp-65L, 0xEECD6ACC2B0CB31Bp-130L}},
    {0xA29ECF0000000000p-64L, {0xE8531DB990F325F4p-65L, -0xCC79F6526DE46EE1p-131L}},
    {0xA1D13A0000000000p-64L, {0xEADBFB531634B15Cp-65L, 0x826C6A9D9C80AA77p-130L}},
    {0xA105A90000000000p-64L, {0xED61AA9362CABAB9p-65L, 0xE6A1D32F81985CC7p-130L}},
    {0xA03C170000000000p-64L, {0xEFE42B4A36AE3885p-65L, -0xF74E894AEAD11FDDp-131L}},
    {0x9F747A0000000000p-64L, {0xF2638D8743B825EAp-65L, 0xF24890A0A7236336p-130L}},
    {0x9EAECD0000000000p-64L, {0xF4DFD1BAC31030D4p-65L, 0xEB7125C1E740E7F8p-130L}},
    {0x9DEB070000000000p-64L, {0xF759058006EFC09Dp-65L, 0xDC5942D0AF46A188p-131L}},
    {0x9D29220000000000p-64L, {0xF9CF2D2008F303ECp-65L, 0xDFBC5243C7875598p-135L}},
    {0x9C69170000000000p-64L, {0xFC42506DF4F67BBCp-65L, 0xACE16E94B09DF48Cp-132L}},
    {0x9BAADF0000000000p-64L, {0xFEB27791B0AC16EBp-65L, 0x9E229BD15030435Ep-130L}},
    {0x9AEE730000000000p-64L, {0x808FD5842FFC50CDp-64L, 0xDD407F288923E9E3p-133L}},
    {0x9A33CD0000000000p-64L, {0x81C4F829731A12FEp-64L, -0xA885732DFB092822p-130L}},
    {0x997AE70000000000p-64L, {0x82F8A69C322D1EE9p-64L, 0xAE01CA446BE038FDp-129L}},
    {0x98C3BB0000000000p-64L, {0x842AE3E35A288481p-64L, 0xC125B37AE6181E65p-130L}},
    {0x980E410000000000p-64L, {0x855BB68770A6B713p-64L, 0x9BE169E32C543E95p-131L}},
    {0x975A750000000000p-64L, {0x868B1E80CEB5C071p-64L, -0xB9A9757A30F26DE7p-129L}},
    {0x96A8500000000000p-64L, {0x87B920F4DA4BEAF5p-64L, 0x887790B88EC575A6p-132L}},
    {0x95F7CC0000000000p-64L, {0x88E5C1803E680D0Cp-64L, 0xE237601DFAB0C295p-129L}},
    {0x9548E50000000000p-64L, {0x8A11007621EA6629p-64L, 0xF166A2BD08A2E2ECp-130L}},
    {0x949B930000000000p-64L, {0x8B3AE5225D3076E9p-64L, 0xCC7B40391935265Fp-129L}},
    {0x93EFD20000000000p-64L, {0x8C637019AE7844B0p-64L, -0xD7696A2CC3CE78D0p-129L}},
    {0x93459C0000000000p-64L, {0x8D8AA57FED14FB47p-64L, 0xE14AA474013A13AAp-129L}},
    {0x929CEC0000000000p-64L, {0x8EB087DF3B80190Ap-64L, 0xEAC6B41D723B4C3Cp-129L}},
    {0x91F5BD0000000000p-64L, {0x8FD519DF384A7EE5p-64L, -0x8498426D6124624Bp-130L}},
    {0x9150090000000000p-64L, {0x90F860082DF761BBp-64L, 0xB0F3F260E19E3FF7p-129L}},
    {0x90ABCC0000000000p-64L, {0x921A5B7E41C99F19p-64L, -0xBB8CF0CC265DAD59p-129L}},
    {0x9009010000000000p-64L, {0x933B0F42A1874BC2p-64L, -0xA5FE5BE2C1A57020p-130L}},
    {0x8F67A20000000000p-64L, {0x945A803DB03C1A5Ap-64L, 0x9F9A8F3FF862C0E5p-131L}},
    {0x8EC7AB0000000000p-64L, {0x9578AFE832057D9Ep-64L, 0xCA084A3320B092CAp-134L}},
    {0x8E29180000000000p-64L, {0x96959FD176E4F37Ep-64L, -0xB1686038FFD1787Dp-130L}},
    {0x8D8BE30000000000p-64L, {0x97B1553D84AA4B41p-64L, -0xBC884D8E740A8B11p-131L}},
    {0x8CF0090000000000p-64L, {0x98CBD0243FF36064p-64L, -0xCB77726A2A87AE8Ep-129L}},
    {0x8C55840000000000p-64L, {0x99E51605944CAB89p-64L, -0xA2C9A526226BD07Bp-130L}},
    {0x8BBC510000000000p-64L, {0x9AFD27099B7513FFp-64L, -0xAFAF3CD96EEB02A0p-134L}},
    {0x8B246B0000000000p-64L, {0x9C140715C3CC5562p-64L, -0xDF76AF3D4AF85A02p-130L}},
    {0x8A8DCD0000000000p-64L, {0x9D29BA2EF5EFD331p-64L, 0xC224A8997A25CFB4p-129L}},
    {0x89F8740000000000p-64L, {0x9E3E40C3B9907949p-64L, 0xFE95B7DF59020996p-129L}},
    {0x89645C0000000000p-64L, {0x9F519D2F597B06E7p-64L, -0xC8725C4593A0926Dp-130L}},
    {0x88D1810000000000p-64L, {0xA063D1E506E75AB5p-64L, 0xE4531739E92D28E3p-129L}},
    {0x883FDE0000000000p-64L, {0xA174E350FC05FB27p-64L, 0xFB8F0650C39E8A07p-129L}},
    {0x87AF700000000000p-64L, {0xA284D2399DD85F02p-64L, -0xEC7D3ECFB140B03Bp-134L}},
    {0x8720330000000000p-64L, {0xA393A15A9D559AEEp-64L, -0x9922FA930FC9516Dp-131L}},
    {0x8692230000000000p-64L, {0xA4A1538817E06737p-64L, -0xCED08D2870136A1Ep-129L}},
    {0x86053C0000000000p-64L, {0xA5ADEBAEB713AFF7p-64L, 0xBF79840687F7D91Fp-132L}},
    {0x85797C0000000000p-64L, {0xA6B968FDCFE85A02p-64L, -0xAD109954F5E64148p-129L}},
    {0x84EEDD0000000000p-64L, {0xA7C3D261813758E7p-64L, -0xA8854657E4AF5808p-131L}},
    {0x84655E0000000000p-64L, {0xA8CD2543D1A27CB8p-64L, 0xC7FFF324B49E4B2Fp-129L}},
    {0x83DCF90000000000p-64L, {0xA9D568C4CCDC11DDp-64L, -0x8A7916125085DAE3p-131L}},
    {0x8355AD0000000000p-64L, {0xAADC9A6EA05E6FCDp-64L, -0xCD0D464B437B4E15p-129L}},
    {0x82CF750000000000p-64L, {0xABE2BFA0B78C8446p-64L, -0x9D1DE27773B903FCp-130L}},
    {0x824A4E0000000000p-64L, {0xACE7D9EDD744363Cp-64L, 0xD787365937A8E7F4p-130L}},
    {0x81C6360000000000p-64L, {0xADEBE90138E3BBF2p-64L, -0xE4E33D740BE69D21p-130L}},
    {0x8143280000000000p-64L, {0xAEEEF280A4C921DAp-64L, -0xB9135ECC580DD68Bp-132L}},
    {0x80C1220000000000p-64L, {0xAFF0F63C8C48F2BDp-64L, -0xB6A57DF8268DB0DEp-131L}},
    {0x8040200000000000p-64L, {0xB0F1F80D232336BDp-64L, -0xDC9F6269637C8C4Ap-129L}},
}};
// ln(1 + t) = t - t^2 / 2 + t^3 (L[0] + t L[1] + ...)
constexpr std::array<Float_80, 10> LOG1P = {
    0xAAAAAAAAAAAAAAABp-65L,
    -0x8000000000000000p-65L,
    0xCCCCCCCCCCCCCCCDp-66L,
    -0xAAAAAAAAAAAAAAABp-66L,
    0x9249249249249249p-66L,
    -0x8000000000000000p-66L,
    0xE38E38E38E38E38Ep-67L,
    -0xCCCCCCCCCCCCCCCDp-67L,
    0xBA2E8BA2E8BA2E8Cp-67L,
    -0xAAAAAAAAAAAAAAABp-67L,
};
// sin r = r + r^3 (S[0] + r^2 S[1] + ...), cos r = 1 - r^2 / 2 + r^4 (C[0] + r^2 C[1] + ...)
constexpr std::array<Float_80, 10> SINE = {
    -0xAAAAAAAAAAAAAAABp-66L,
    0x8888888888888889p-70L,
    -0xD00D00D00D00D00Dp-76L,
    0xB8EF1D2AB6399C7Dp-82L,
    -0xD7322B3FAA271C7Fp-89L,
    0xB092309D43684BE5p-96L,
    -0xD73F9F399DC0F88Fp-104L,
    0xCA963B81856A5359p-112L,
    -0x97A4DA340A0AB926p-120L,
    0xB8DC77B6E7AB8C5Fp-129L,
};
constexpr std::array<Float_80, 9> COSINE = {
    0xAAAAAAAAAAAAAAABp-68L,
    -0xB60B60B60B60B60Bp-73L,
    0xD00D00D00D00D00Dp-79L,
    -0x93F27DBBC4FAE397p-85L,
    0x8F76C77FC6C4BDAAp-92L,
    -0xC9CBA54603E4E906p-100L,
    0xD73F9F399DC0F88Fp-108L,
    -0xB413C31DCBECBBDEp-116L,
    0xF2A15D201011283Dp-125L,
};

constexpr Float_80 QUARTER_PI = HALF_PI.Hi / 2;

// x = Significand * 2^Exponent for a finite x >= 0; a normal x's significand has its top bit set.
struct BINARY {
  std::uint64_t Significand;
  int Exponent;
};

// The x87 format: 64 bits of significand with its leading bit, then sign and biased exponent.
BINARY Decompose(Float_80 x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, sizeof bytes);
  std::uint64_t significand;
  std::uint16_t exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&exponent, bytes + 8, 2);
  return {significand, (exponent & 0x7FFF) - 16383 - 63};
}

// 2^n for a normal power.
Float_80 PowerOfTwo(int n) {
  const std::uint64_t significand = std::uint64_t{1} << 63;
  const std::uint16_t exponent = std::uint16_t(n + 16383);
  unsigned char bytes[sizeof(Float_80)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &exponent, 2);
  Float_80 x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// The words of 2/pi that the reduction multiplies: with 64 bits of significand the product
// keeps some 190 bits below its binary point, enough for the closest multiples of pi/2.
constexpr int WINDOW = 9;
using PRODUCT = std::array<std::uint32_t, WINDOW + 2>;  // least significant word first

// significand * (TWO_OVER_PI[start] .. TWO_OVER_PI[start + WINDOW - 1] read as one integer).
PRODUCT MultiplyWindow(std::uint64_t significand, int start) {
  PRODUCT p{};
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t m = half == 0 ? significand & 0xFFFFFFFF : significand >> 32;
    std::uint64_t carry = 0;
    for (int j = 0; j < WINDOW; ++j) {
      const std::uint64_t t = m * TWO_OVER_PI[start + WINDOW - 1 - j] + p[j + half] + carry;
      p[j + half] = std::uint32_t(t);
      carry = t >> 32;
    }
    p[WINDOW + half] = std::uint32_t(carry);
  }
  return p;
}

// Bits low .. low + 63 of the product, zero beyond its top.
std::uint64_t Bits64(const PRODUCT& p, int low) {
  const auto word = [&](int i) { return i < int(p.size()) ? std::uint64_t{p[i]} : 0; };
  const int i = low / 32;
  const int shift = low % 32;
  const std::uint64_t lower = word(i) | word(i + 1) << 32;
  if (shift == 0) return lower;
  return lower >> shift | word(i + 2) << (64 - shift);
}

// x = R + Quadrant * pi/2 modulo 2 pi, |R| <= pi/4.
struct REDUCED {
  DOUBLE_80 R;
  unsigned Quadrant;
};

// A fraction of 192 bits, most significant word first.
using FRACTION = std::array<std::uint64_t, 3>;

// 1 - f, for the fractions of 1/2 and more.
FRACTION Complement(FRACTION f) {
  for (std::uint64_t& word : f) word = ~word;
  for (int i = 2; i >= 0 && ++f[i] == 0; --i) {
  }
  return f;
}

// f as Hi + Lo with its first 128 significant bits; f = 0 only for an exact multiple of pi/2,
// which no 80-bit real is.
DOUBLE_80 FractionValue(FRACTION f) {
  int scale = 0;
  while (f[0] == 0 && scale < 128) {
    f = {f[1], f[2], 0};
    scale += 64;
  }
  if (f[0] == 0) return {0, 0};
  if (const int shift = std::countl_zero(f[0])) {
    f = {f[0] << shift | f[1] >> (64 - shift), f[1] << shift | f[2] >> (64 - shift), 0};
    scale += shift;
  }
  return {Float_80(f[0]) * PowerOfTwo(-64 - scale), Float_80(f[1]) * PowerOfTwo(-128 - scale)};
}

// Payne and Hanek's reduction of a finite a > pi/4: a * 2/pi modulo 4 from the bits of 2/pi
// that matter for a's exponent. Those before the window make a multiple of 4 with a's
// integer significand; those after it change the fraction by less than 2^-190.
[[gnu::noinline]] REDUCED Reduce(Float_80 a) {
  const BINARY b = Decompose(a);
  const int start = b.Exponent >= 2 ? (b.Exponent - 2) / 32 : 0;
  const PRODUCT p = MultiplyWindow(b.Significand, start);
  const int point = 32 * (start + WINDOW) - b.Exponent;
  unsigned quadrant = unsigned(Bits64(p, point)) & 3;
  FRACTION f = {Bits64(p, point - 64), Bits64(p, point - 128), Bits64(p, point - 192)};
  const bool upper = f[0] >> 63;
  if (upper) {
    f = Complement(f);
    quadrant = (quadrant + 1) & 3;
  }
  const DOUBLE_80 fraction = FractionValue(f);
  const DOUBLE_80 product = ExactProduct(fraction.Hi, HALF_PI.Hi);
  const DOUBLE_80 r = FastExactSum(
      product.Hi, product.Lo + (fraction.Hi * HALF_PI.Lo + fraction.Lo * HALF_PI.Hi));
  return {upper ? DOUBLE_80{-r.Hi, -r.Lo} : r, quadrant};
}

// Below this bound n = round(a 2/pi) has at most 30 bits, and Cody and Waite's reduction by
// pieces of pi/2 is exact up to the last piece's rounding, some 2^-135, where the 80-bit real
// closest to a multiple of pi/2 below the bound (near 563.9) is 2^-67 away.
constexpr Float_80 PIECEWISE_LIMIT = 0x1p29L;

REDUCED ReduceByPieces(Float_80 a) {
  constexpr Float_80 ROUNDER = 0x3p62L;  // adding it rounds to a whole number
  const Float_80 n = (a * TWO_OVER_PI_80 + ROUNDER) - ROUNDER;
  const Float_80 first = a - n * HALF_PI_PIECES[0];
  const DOUBLE_80 second = ExactSum(first, -(n * HALF_PI_PIECES[1]));
  const DOUBLE_80 third = ExactSum(second.Hi, -(n * HALF_PI_PIECES[2]));
  const DOUBLE_80 r = ExactSum(third.Hi, (second.Lo + third.Lo) - n * HALF_PI_PIECES[3]);
  return {r, unsigned(std::int32_t(double(n))) & 3};
}

// The argument of the kernels for a finite a >= 0.
REDUCED ReduceNonNegative(Float_80 a) {
  if (a <= QUARTER_PI) return {{a, 0}, 0};
  if (a < PIECEWISE_LIMIT) return ReduceByPieces(a);
  return Reduce(a);
}

// c[0] + c[1] w + ... by Horner's rule in w^2 for the even and the odd coefficients apart: two
// chains of half the length that the processor runs side by side.
template <std::size_t N>
Float_80 Polynomial(const std::array<Float_80, N>& c, Float_80 w) {
  const Float_80 w2 = w * w;
  Float_80 even = 0;
  Float_80 odd = 0;
  for (std::size_t i = N; i-- > 0;) {
    if (i % 2 == 0) {
      even = even * w2 + c[i];
    } else {
      odd = odd * w2 + c[i];
    }
  }
  return even + w * odd;
}

// sin(Hi + Lo) for |Hi| <= pi/4, as Hi plus a small tail: sin h + l cos h.
DOUBLE_80 SinKernel(DOUBLE_80 r) {
  const Float_80 w = r.Hi * r.Hi;
  return {r.Hi, r.Hi * w * Polynomial(SINE, w) + r.Lo * (1 - w / 2)};
}

// cos(Hi + Lo) for |Hi| <= pi/4: 1 - h^2/2 with h^2 exact and the rounding of the difference
// kept, the rest of the series, and - l sin h.
DOUBLE_80 CosKernel(DOUBLE_80 r) {
  const DOUBLE_80 w = ExactProduct(r.Hi, r.Hi);
  const Float_80 half = w.Hi / 2;
  const Float_80 v = 1 - half;
  const Float_80 series = w.Hi * w.Hi * Polynomial(COSINE, w.Hi);
  return {v, (((1 - v) - half) - w.Lo / 2) + (series - r.Hi * r.Lo * (1 - w.Hi / 6))};
}

// n / d for pairs, rounded once, n and d within a factor 2^16000 of 1.
Float_80 Quotient(DOUBLE_80 n, DOUBLE_80 d) {
  n = FastExactSum(n.Hi, n.Lo);
  d = FastExactSum(d.Hi, d.Lo);
  const Float_80 q = n.Hi / d.Hi;
  constexpr Float_80 LIMIT = 0x1p16000L;
  const auto moderate = [&](Float_80 v) {
    const Float_80 a = v < 0 ? -v : v;
    return a < LIMIT && a > 1 / LIMIT;
  };
  if (!moderate(q) || !moderate(n.Hi)) return q;
  const DOUBLE_80 p = ExactProduct(q, d.Hi);
  return q + (((n.Hi - p.Hi) - p.Lo) + (n.Lo - q * d.Lo)) / d.Hi;
}

bool IsFinite(Float_80 x) { return x - x == 0; }

Float_80 Magnitude(Float_80 x) { return std::signbit(x) ? -x : x; }

// sin of R + Quadrant pi/2: the sine or cosine kernel with the quadrant's sign.
Float_80 SineOf(const REDUCED& x) {
  const DOUBLE_80 v = (x.Quadrant & 1) ? CosKernel(x.R) : SinKernel(x.R);
  const Float_80 sum = v.Hi + v.Lo;
  return (x.Quadrant & 2) ? -sum : sum;
}

// tan of R + Quadrant pi/2, or its inverse: tan r or -cot r by the quadrant.
Float_80 TangentOf(const REDUCED& x, bool inverse) {
  const DOUBLE_80 s = SinKernel(x.R);
  const DOUBLE_80 c = CosKernel(x.R);
  const bool odd = x.Quadrant & 1;
  const Float_80 t = odd != inverse ? Quotient(c, s) : Quotient(s, c);
  return odd ? -t : t;
}

// Beyond these e^x overflows to an infinity or underflows to zero.
constexpr Float_80 EXP_OVERFLOW = 11357;
constexpr Float_80 EXP_UNDERFLOW = -11400;

// x = k ln 2 + R, |R| <= ln 2 / 2 and a little: Cody and Waite's reduction, exact up to the
// last piece's rounding, some 2^-140.
struct EXP_REDUCED {
  DOUBLE_80 R;
  int K;
};

EXP_REDUCED ReduceByLn2(Float_80 x) {
  constexpr Float_80 ROUNDER = 0x3p62L;
  const Float_80 k = (x * INVERSE_LN2 + ROUNDER) - ROUNDER;
  const Float_80 first = x - k * LN2_PIECES[0];
  const DOUBLE_80 second = ExactSum(first, -(k * LN2_PIECES[1]));
  return {ExactSum(second.Hi, second.Lo - k * LN2_PIECES[2]), int(double(k))};
}

// e^(Hi + Lo) for |Hi| <= 0.35 and |Lo| below 2^-50: 1 + h exactly as a pair, then the
// series and e^h l.
Float_80 ExpKernel(DOUBLE_80 r) {
  const DOUBLE_80 one = FastExactSum(1, r.Hi);
  const Float_80 series = r.Hi * r.Hi * Polynomial(EXPONENTIAL, r.Hi);
  return one.Hi + (one.Lo + (series + r.Lo * (1 + (r.Hi + series))));
}

// sqrt(1 - x^2) for |x| <= 1 as a pair: 1 - x^2 exactly as (1 - |x|)(1 + |x|) near 1 and as
// 1 - x * x below 1/2, its root rounded, and the root's error by one Newton step.
DOUBLE_80 Complementary(Float_80 x) {
  const Float_80 a = Magnitude(x);
  DOUBLE_80 d;
  if (a >= 0.5L) {
    const DOUBLE_80 sum = FastExactSum(1, a);
    const DOUBLE_80 p = ExactProduct(1 - a, sum.Hi);
    d = FastExactSum(p.Hi, p.Lo + (1 - a) * sum.Lo);
  } else {
    const DOUBLE_80 p = ExactProduct(a, a);
    const DOUBLE_80 h = FastExactSum(1, -p.Hi);
    d = FastExactSum(h.Hi, h.Lo - p.Lo);
  }
  const Float_80 y = std::sqrt(d.Hi);
  if (y == 0) return {0, 0};
  const DOUBLE_80 square = ExactProduct(y, y);
  return {y, (((d.Hi - square.Hi) - square.Lo) + d.Lo) / (2 * y)};
}

// x / 2^k in [1, 2) for x = m 2^k, in two exact steps so that no power of two leaves the range.
Float_80 Significand(Float_80 x, int k) {
  return x * PowerOfTwo(-k / 2) * PowerOfTwo(-k + k / 2);
}

// ln x for a finite x > 0 as a pair, within some 2^-90 of it relative: k ln 2 + ln(1/r) from
// the table, and ln(1 + t) for t = m r - 1, exact as a pair; near 1, t = x - 1 directly.
DOUBLE_80 LogarithmPair(Float_80 x) {
  constexpr Float_80 NEAR_ONE = 0x1p-8L;
  int k = 0;
  DOUBLE_80 t{x - 1, 0};
  DOUBLE_80 table{0, 0};
  if (!(t.Hi >= -NEAR_ONE && t.Hi <= NEAR_ONE)) {
    k = BinaryExponent(x);
    const Float_80 m = Significand(x, k);
    const LOG_ROW& row = LOG_TABLE[(Decompose(m).Significand >> 56) & 127];
    const DOUBLE_80 p = ExactProduct(m, row.Inverse);
    t = {p.Hi - 1, p.Lo};
    table = row.Log;
  }
  const DOUBLE_80 square = ExactProduct(t.Hi, t.Hi);
  const Float_80 series = t.Hi * square.Hi * Polynomial(LOG1P, t.Hi);
  const Float_80 fk = Float_80(k);
  const DOUBLE_80 first = ExactSum(fk * LN2_PIECES[0], table.Hi);
  const DOUBLE_80 second = ExactSum(first.Hi, t.Hi);
  const DOUBLE_80 third = ExactSum(second.Hi, -square.Hi / 2);
  const Float_80 low = (fk * LN2_PIECES[1] + fk * LN2_PIECES[2] + table.Lo) +
                       (first.Lo + second.Lo + third.Lo) +
                       (t.Lo - square.Lo / 2 - t.Hi * t.Lo + series);
  return FastExactSum(third.Hi, low);
}

}  // namespace

// e^(y ln x) with y ln x as a pair: the reduction by ln 2 takes its high part and adds the low
// part to the remainder.
Float_80 Pow(Float_80 x, Float_80 y) {
  const DOUBLE_80 l = LogarithmPair(x);
  const DOUBLE_80 p = ExactProduct(y, l.Hi);
  const DOUBLE_80 t = FastExactSum(p.Hi, p.Lo + y * l.Lo);
  if (!(t.Hi > EXP_UNDERFLOW)) return t.Hi != t.Hi ? t.Hi : 0;
  if (t.Hi > EXP_OVERFLOW) return std::numeric_limits<Float_80>::infinity();
  EXP_REDUCED e = ReduceByLn2(t.Hi);
  e.R.Lo += t.Lo;
  const Float_80 v = ExpKernel(e.R);
  return v < 1 ? ScaleByPowerOfTwo(2 * v, e.K - 1) : ScaleByPowerOfTwo(v, e.K);
}

// atan2 of x and y = sqrt(1 - x^2), with the root's low part as the first-order correction
// (x^2 + y^2 = 1).
Float_80 Asin(Float_80 x) {
  if (x == 0) return x;
  const DOUBLE_80 y = Complementary(x);
  return std::atan2(x, y.Hi) - x * y.Lo;
}

Float_80 Acos(Float_80 x) {
  const DOUBLE_80 y = Complementary(x);
  return std::atan2(y.Hi, x) + x * y.Lo;
}

[[gnu::flatten]] Float_80 Exp(Float_80 x) {
  if (!(x > EXP_UNDERFLOW)) return x != x ? x : 0;
  if (x > EXP_OVERFLOW) return std::numeric_limits<Float_80>::infinity();
  const EXP_REDUCED e = ReduceByLn2(x);
  const Float_80 v = ExpKernel(e.R);
  return v < 1 ? ScaleByPowerOfTwo(2 * v, e.K - 1) : ScaleByPowerOfTwo(v, e.K);
}

[[gnu::flatten]] Float_80 Sin(Float_80 x) {
  if (!IsFinite(x)) return x - x;
  const Float_80 s = SineOf(ReduceNonNegative(Magnitude(x)));
  return std::signbit(x) ? -s : s;
}

// cos x = sin(x + pi/2).
[[gnu::flatten]] Float_80 Cos(Float_80 x) {
  if (!IsFinite(x)) return x - x;
  REDUCED r = ReduceNonNegative(Magnitude(x));
  r.Quadrant = (r.Quadrant + 1) & 3;
  return SineOf(r);
}

[[gnu::flatten]] Float_80 Tan(Float_80 x) {
  if (!IsFinite(x)) return x - x;
  const Float_80 t = TangentOf(ReduceNonNegative(Magnitude(x)), false);
  return std::signbit(x) ? -t : t;
}

[[gnu::flatten]] Float_80 Cot(Float_80 x) {
  if (!IsFinite(x)) return x - x;
  const Float_80 t = TangentOf(ReduceNonNegative(Magnitude(x)), true);
  return std::signbit(x) ? -t : t;
}

int BinaryExponent(Float_80 x) {
  constexpr int SUBNORMAL_SHIFT = 100;
  if (x == 0) return 0;
  const BINARY b = Decompose(x < 0 ? -x : x);
  if (b.Significand >> 63) return b.Exponent + 63;
  return BinaryExponent(x * PowerOfTwo(SUBNORMAL_SHIFT)) - SUBNORMAL_SHIFT;
}

// In steps that keep x normal until the last, which alone may round; beyond three steps the
// result is zero or an infinity.
Float_80 ScaleByPowerOfTwo(Float_80 x, std::int64_t n) {
  constexpr std::int64_t STEP = 16000;
  for (int i = 0; i < 3 && n > STEP; ++i, n -= STEP) x *= PowerOfTwo(STEP);
  for (int i = 0; i < 3 && n < -STEP; ++i, n += STEP) x *= PowerOfTwo(-STEP);
  if (n > STEP || n < -STEP) return x * PowerOfTwo(n > 0 ? STEP : -STEP);
  return x * PowerOfTwo(int(n));
}

}  // namespace elementary
