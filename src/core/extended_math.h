// exp, sin, cos and atan in 80-bit extended precision for the inner loop of the forward routine
// and the phases of every curve: a table step and a short polynomial, inline, for the arguments
// they meet. They agree with the C library's expl, sinl, cosl and atanl to a few units in the
// last place; arguments outside their range (and infinities and NaN) are handed to the library.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/complex.h"

namespace ss {

// The tables and the rounding below rely on the x87 80-bit extended type: a 64-bit mantissa with
// an explicit integer bit, stored mantissa first.
static_assert(std::numeric_limits<extended>::digits == 64 && sizeof(extended) >= 10,
              "extended_math needs the x87 80-bit long double");

namespace extended_math {

// Adding 1.5 * 2^63 rounds an extended number below 2^62 in magnitude to an integer, which then
// stands in the low bits of the 64-bit mantissa.
inline constexpr extended kRoundShift = 0x1.8p63L;

inline std::int64_t RoundedInteger(extended shifted) {
  std::uint64_t mantissa;
  std::memcpy(&mantissa, &shifted, sizeof mantissa);  // x86: the mantissa comes first
  return static_cast<std::int64_t>(mantissa - 0xC000000000000000ULL);
}

// 2^m for m in the normal range of the extended type.
inline extended PowerOfTwo(std::int64_t m) {
  unsigned char bytes[sizeof(extended)] = {};
  const std::uint64_t mantissa = 0x8000000000000000ULL;
  const auto exponent = static_cast<std::uint16_t>(m + 16383);
  std::memcpy(bytes, &mantissa, sizeof mantissa);
  std::memcpy(bytes + sizeof mantissa, &exponent, sizeof exponent);
  extended result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

// 2^(j/128) for j = 0..127, and sin(i pi/128) for i = 0..64, rounded from 70-digit values.
inline constexpr extended kExp2Table[128] = {
    1.0L,
    1.005429901112802821351384e+0L,
    1.010889286051700460020410e+0L,
    1.016378314910953037940493e+0L,
    1.021897148654116678234480e+0L,
    1.027445949118763696538861e+0L,
    1.033024879021228422500108e+0L,
    1.038634101961378790612437e+0L,
    1.044273782427413840321966e+0L,
    1.049944085800687266082038e+0L,
    1.055645178360557158808341e+0L,
    1.061377227289262080950568e+0L,
    1.067140400676823618169521e+0L,
    1.072934867525975551385035e+0L,
    1.078760797757119793740680e+0L,
    1.084618362213309237816105e+0L,
    1.090507732665257659207011e+0L,
    1.096429081816376823386138e+0L,
    1.102382583307840943556414e+0L,
    1.108368411723678638009424e+0L,
    1.114386742595892536308813e+0L,
    1.120437752409606684429004e+0L,
    1.126521618608241899794799e+0L,
    1.132638519598719227987074e+0L,
    1.138788634756691653703830e+0L,
    1.144972144431804219394414e+0L,
    1.151189229952982705817760e+0L,
    1.157440073633751029613086e+0L,
    1.163724858777577513813574e+0L,
    1.170043769683250188080259e+0L,
    1.176396991650281276284646e+0L,
    1.182784710984341029924457e+0L,
    1.189207115002721066717500e+0L,
    1.195664392039827374583837e+0L,
    1.202156731452703142096397e+0L,
    1.208684323626581577354792e+0L,
    1.215247359980468878116520e+0L,
    1.221846032972757516903892e+0L,
    1.228480536106870005694009e+0L,
    1.235151063936933305692913e+0L,
    1.241857812073484048593677e+0L,
    1.248600977189204736621766e+0L,
    1.255380757024691089579391e+0L,
    1.262197350394250708014010e+0L,
    1.269050957191733222554419e+0L,
    1.275941778396392100381202e+0L,
    1.282870016078778280726670e+0L,
    1.289835873406665812232747e+0L,
    1.296839554651009665933754e+0L,
    1.303881265191935898574524e+0L,
    1.310961211524764341922992e+0L,
    1.318079601266063994690186e+0L,
    1.325236643159741294629537e+0L,
    1.332432547083161449351643e+0L,
    1.339667524053303005360031e+0L,
    1.346941786232945835788174e+0L,
    1.354255546936892728298015e+0L,
    1.361609020638224755585536e+0L,
    1.369002422974590611929601e+0L,
    1.376435970754530100216323e+0L,
    1.383909881963831954872660e+0L,
    1.391424375771926187149836e+0L,
    1.398979672538311140209528e+0L,
    1.406575993819015442483620e+0L,
    1.414213562373095048801689e+0L,
    1.421892602169165559809349e+0L,
    1.429613338391970011235066e+0L,
    1.437375997448982325603226e+0L,
    1.445180806977046620037006e+0L,
    1.453027995849052564846072e+0L,
    1.460917794180646988651303e+0L,
    1.468850433336981926861645e+0L,
    1.476826145939499311386907e+0L,
    1.484845165872752500544773e+0L,
    1.492907728291264849200644e+0L,
    1.501014069626425520265123e+0L,
    1.509164427593422739766020e+0L,
    1.517359041198214698809782e+0L,
    1.525598150744538306851254e+0L,
    1.533881997840956001800602e+0L,
    1.542210825407940823612292e+0L,
    1.550584877684999959123027e+0L,
    1.559004400237836967033728e+0L,
    1.567469639965552893064912e+0L,
    1.575980845107886486455270e+0L,
    1.584538265252493730119868e+0L,
    1.593142151342266897937249e+0L,
    1.601792755682693353793846e+0L,
    1.610490331949254308179521e+0L,
    1.619235135194863749299762e+0L,
    1.628027421857347766848219e+0L,
    1.636867449766964487767704e+0L,
    1.645755478153964844518757e+0L,
    1.654691767656194397572237e+0L,
    1.663676580326736435046336e+0L,
    1.672710179641596573618809e+0L,
    1.681792830507429086062251e+0L,
    1.690924799269305181973857e+0L,
    1.700106353718523469501363e+0L,
    1.709337763100462827103795e+0L,
    1.718619298122477915629344e+0L,
    1.727951230961837562243049e+0L,
    1.737333835273706248994202e+0L,
    1.746767386199168940077417e+0L,
    1.756252160373299483112161e+0L,
    1.765788435933272821043382e+0L,
    1.775376492526521252550559e+0L,
    1.785016611318934980144221e+0L,
    1.794709075003107186427703e+0L,
    1.804454167806623880307677e+0L,
    1.814252175500398756249835e+0L,
    1.824103385407053310996126e+0L,
    1.834008086409342463487083e+0L,
    1.843966568958625925067141e+0L,
    1.853979125083385568392453e+0L,
    1.864046048397789044809629e+0L,
    1.874167634110299901329999e+0L,
    1.884344179032334449687621e+0L,
    1.894575981586965641340219e+0L,
    1.904863341817674203650675e+0L,
    1.915206561397147293872611e+0L,
    1.925605943636124928957038e+0L,
    1.936061793492294450598056e+0L,
    1.946574417579233286344204e+0L,
    1.957144124175400269018322e+0L,
    1.967771223233175778112734e+0L,
    1.978456026387950968258250e+0L,
    1.989198846967266351304955e+0L,
};
inline constexpr extended kSinTable[65] = {
    0.0L,
    2.454122852291228803173453e-2L,
    4.906767432741801425495498e-2L,
    7.356456359966742352946562e-2L,
    9.801714032956060199419556e-2L,
    1.224106751992161984987045e-1L,
    1.467304744553617516588501e-1L,
    1.709618887603012263636424e-1L,
    1.950903220161282678482849e-1L,
    2.191012401568697972277375e-1L,
    2.429801799032638899482742e-1L,
    2.667127574748983863252865e-1L,
    2.902846772544623676361924e-1L,
    3.136817403988914766564788e-1L,
    3.368898533922200506892532e-1L,
    3.598950365349881487751046e-1L,
    3.826834323650897717284600e-1L,
    4.052413140049898709084813e-1L,
    4.275550934302820943209669e-1L,
    4.496113296546066000462946e-1L,
    4.713967368259976485563876e-1L,
    4.928981922297840368730267e-1L,
    5.141027441932217265936938e-1L,
    5.349976198870972106630769e-1L,
    5.555702330196022247428308e-1L,
    5.758081914178453007459725e-1L,
    5.956993044924333434670365e-1L,
    6.152315905806268454849136e-1L,
    6.343932841636454982151716e-1L,
    6.531728429537767640842030e-1L,
    6.715589548470184006253769e-1L,
    6.895405447370669246167306e-1L,
    7.071067811865475244008444e-1L,
    7.242470829514669209410692e-1L,
    7.409511253549590911756169e-1L,
    7.572088465064845475754641e-1L,
    7.730104533627369608109066e-1L,
    7.883464276266062620091647e-1L,
    8.032075314806449098066765e-1L,
    8.175848131515836965049209e-1L,
    8.314696123025452370787884e-1L,
    8.448535652497070732595712e-1L,
    8.577286100002720699022700e-1L,
    8.700869911087114186522924e-1L,
    8.819212643483550297127569e-1L,
    8.932243011955153203424164e-1L,
    9.039892931234433315862003e-1L,
    9.142097557035306546350148e-1L,
    9.238795325112867561281832e-1L,
    9.329927988347388877116603e-1L,
    9.415440651830207784125094e-1L,
    9.495281805930366671959361e-1L,
    9.569403357322088649357979e-1L,
    9.637760657954398666864644e-1L,
    9.700312531945439926039842e-1L,
    9.757021300385285444603958e-1L,
    9.807852804032304491261822e-1L,
    9.852776423889412447740184e-1L,
    9.891765099647809734516737e-1L,
    9.924795345987099981567673e-1L,
    9.951847266721968862448370e-1L,
    9.972904566786902161355971e-1L,
    9.987954562051723927147716e-1L,
    9.996988186962042201157656e-1L,
    1.000000000000000000000000e+0L,
};

// atan(j/64) for j = 0..64, rounded from 70-digit values.
inline constexpr extended kAtanTable[65] = {
    0.0L,
    1.562372862047683080280152e-2L,
    3.123983343026827625371174e-2L,
    4.684071291596965375222376e-2L,
    6.241880999595734847397911e-2L,
    7.796663383154230656332865e-2L,
    9.347678115858946350452719e-2L,
    1.089419569898657998418609e-1L,
    1.243549945467614350313548e-1L,
    1.397088742891636451833678e-1L,
    1.549967419239409823037144e-1L,
    1.702119252854744044904966e-1L,
    1.85347949995694764886026e-1L,
    2.003985538258785146539458e-1L,
    2.153576996977380480244596e-1L,
    2.30219587276843730240171e-1L,
    2.449786631268641541720825e-1L,
    2.596296294082575310299464e-1L,
    2.741674511196587975993719e-1L,
    2.885873618940773956236114e-1L,
    3.028848683749714055605561e-1L,
    3.170557532091470098090156e-1L,
    3.310960767041320949443388e-1L,
    3.450021772071051088676813e-1L,
    3.587706702705722203959201e-1L,
    3.72398446676754221923655e-1L,
    3.858826693980737758976955e-1L,
    3.992207695752525656147167e-1L,
    4.124104415973873068997913e-1L,
    4.254496373700422895422636e-1L,
    4.38336559857957805445616e-1L,
    4.510696559885234763756393e-1L,
    4.636476090008061162142562e-1L,
    4.760693303227612340751004e-1L,
    4.88333951056405523867165e-1L,
    5.004408131472941140300005e-1L,
    5.12389460310737706666601e-1L,
    5.241796287829132483216496e-1L,
    5.358112379604637002690851e-1L,
    5.472843809874369739852208e-1L,
    5.585993153435624359715082e-1L,
    5.697564534829784433238349e-1L,
    5.807563535676703992032745e-1L,
    5.915997103351114331458527e-1L,
    6.022873461349641816821227e-1L,
    6.128202021652413251433846e-1L,
    6.231993299340659309924753e-1L,
    6.334258829691445662686955e-1L,
    6.435011087932843868028092e-1L,
    6.534263411807619628638934e-1L,
    6.632029927060932553632543e-1L,
    6.728325475937631893114013e-1L,
    6.8231655487474807825643e-1L,
    6.916566218531998629800663e-1L,
    7.008544078844501724579513e-1L,
    7.099116184635248611916112e-1L,
    7.188299996216245054170142e-1L,
    7.276113326265106787829527e-1L,
    7.362574289814281317428353e-1L,
    7.447701257160751857639311e-1L,
    7.531512809621943895247394e-1L,
    7.614027698055784264231855e-1L,
    7.6952648040565826040682e-1L,
    7.775243103733477667249308e-1L,
    7.853981633974483096156608e-1L,
};

// ln2/128 and pi/128 in two parts each: the first with 40 significant bits, so that an integer
// below 2^24 times it is exact, and the rest.
inline constexpr extended kLn2StepHigh = 5.41521234812591956142568960785866e-3L;
inline constexpr extended kLn2StepLow = -1.346831603563658966653399e-15L;
inline constexpr extended kInvLn2Step = 1.846649652337873161420704e+2L;
inline constexpr extended kPiStepHigh = 2.45436926061586291325511410832405e-2L;
inline constexpr extended kPiStepLow = 1.163054293826034863060725e-14L;
inline constexpr extended kInvPiStep = 4.074366543152520595683424e+1L;

}  // namespace extended_math

// e^x.
inline extended Exp(extended x) {
  using namespace extended_math;
  if (!(std::fabs(x) < 11000)) return std::exp(x);
  const extended shifted = x * kInvLn2Step + kRoundShift;
  const extended n = shifted - kRoundShift;
  const std::int64_t steps = RoundedInteger(shifted);
  // x = steps ln2/128 + r with |r| <= ln2/256: e^r to its r^6 term (the next is below 3e-22).
  const extended r = (x - n * kLn2StepHigh) - n * kLn2StepLow;
  const extended p =
      1 + r * (1 + r * (1.0L / 2 +
                        r * (1.0L / 6 + r * (1.0L / 24 + r * (1.0L / 120 + r * (1.0L / 720))))));
  return kExp2Table[steps & 127] * p * PowerOfTwo(steps >> 7);
}

// sin x and cos x.
inline void SinCos(extended x, extended& sine, extended& cosine) {
  using namespace extended_math;
  if (!(std::fabs(x) < 262144)) {
    sine = std::sin(x);
    cosine = std::cos(x);
    return;
  }
  const extended shifted = x * kInvPiStep + kRoundShift;
  const extended n = shifted - kRoundShift;
  const std::int64_t steps = RoundedInteger(shifted);
  // x = steps pi/128 + r with |r| <= pi/256: sin r to its r^7 term and cos r to its r^6 term
  // (the next are below 2e-23 and 2e-20).
  const extended r = (x - n * kPiStepHigh) - n * kPiStepLow;
  const extended r2 = r * r;
  const extended sin_r = r + r * r2 * (-1.0L / 6 + r2 * (1.0L / 120 + r2 * (-1.0L / 5040)));
  const extended cos_r = 1 + r2 * (-1.0L / 2 + r2 * (1.0L / 24 + r2 * (-1.0L / 720)));
  // sin and cos of steps pi/128 from the table of the first quadrant.
  const auto i = static_cast<int>(steps & 63);
  const extended a = kSinTable[i], b = kSinTable[64 - i];
  extended sin_step, cos_step;
  switch ((steps >> 6) & 3) {
    case 0:
      sin_step = a, cos_step = b;
      break;
    case 1:
      sin_step = b, cos_step = -a;
      break;
    case 2:
      sin_step = -a, cos_step = -b;
      break;
    default:
      sin_step = -b, cos_step = a;
      break;
  }
  sine = sin_step * cos_r + cos_step * sin_r;
  cosine = cos_step * cos_r - sin_step * sin_r;
}

// atan a for 0 <= a <= 1: atan(j/64) from the table for the nearest j/64 and atan t of the rest,
// t = (a - j/64) / (1 + a j/64), |t| < 1/128, by its series.
inline extended AtanOfUnit(extended a) {
  using namespace extended_math;
  // j from a double: a store and load of the same width, which the processor forwards at once.
  // a is not negative, so adding one half and truncating rounds to the nearest.
  int j =
      static_cast<int>(static_cast<double>(a) * 64 + 0.5);  // NOLINT(bugprone-incorrect-roundings)
  // Just below 1/128 the double can round a up to it, and j to 1, where c would be more than
  // twice a.
  if (j == 1 && a < 1.0L / 128) j = 0;
  const extended c = static_cast<extended>(j) / 64;
  // a - c is exact: the two are within a factor of two of each other (a is at least c - 1/128
  // and at most c + 1/128, a little more where the double rounded), or c is 0.
  const extended t = (a - c) / (1 + a * c);
  const extended t2 = t * t;
  // The series to its t^11 term; the next is below 2^-84 t.
  const extended p =
      t + t * t2 *
              (-1.0L / 3 + t2 * (1.0L / 5 + t2 * (-1.0L / 7 + t2 * (1.0L / 9 - t2 * (1.0L / 11)))));
  return kAtanTable[j] + p;
}

// atan x: for |x| > 1 from pi/2 - atan(1/x).
inline extended Atan(extended x) {
  if (!(std::fabs(x) < 1e18L)) return std::atan(x);
  if (x == 0) return x;
  const bool negative = x < 0;
  extended a = std::fabs(x);
  const bool inverted = a > 1;
  if (inverted) a = 1 / a;
  extended result = AtanOfUnit(a);
  if (inverted) result = kPi / 2 - result;
  return negative ? -result : result;
}

// The angle of (x, y) in (-pi, pi] for x and y both non-zero and finite: one division, of the
// smaller magnitude by the larger.
inline extended AtanOfQuotient(extended y, extended x) {
  const extended ax = std::fabs(x), ay = std::fabs(y);
  const bool steep = ay > ax;
  extended q = AtanOfUnit(steep ? ax / ay : ay / ax);
  if (steep) q = kPi / 2 - q;
  if (x < 0) q = kPi - q;
  return y < 0 ? -q : q;
}

// Parts below 1E-300 in absolute value count as 0, for the argument and the polar form.
inline complex WithoutTinyParts(complex a) {
  const extended eps = 1E-300L;
  return {std::fabs(a.re) < eps ? 0.0L : a.re, std::fabs(a.im) < eps ? 0.0L : a.im};
}

// The argument of a number whose tiny parts are already 0, in (-pi, pi].
inline extended ArgumentOfPlain(complex a) {
  if (a.re == 0 && a.im == 0) return 0;
  if (a.im == 0) return a.re > 0 ? 0.0L : kPi;
  if (a.re == 0) return a.im > 0 ? kPi / 2 : -(kPi / 2);
  if (!std::isfinite(a.re) || !std::isfinite(a.im)) {
    const extended q = Atan(a.im / a.re);
    if (a.re > 0) return q;
    return a.im > 0 ? q + kPi : q - kPi;
  }
  return AtanOfQuotient(a.im, a.re);
}

// The argument alone, as ComplexPolar gives it, without computing the modulus. Inline: phases are
// computed row by row, and the parts then stay in registers.
inline extended ComplexArg(complex a) {
  return ArgumentOfPlain(WithoutTinyParts(a));
}

}  // namespace ss
