#pragma once

// Meetings as people hold them, made at run time to measure the diarization engine on: 15 to 30 minutes,
// two to six synthetic voices (espeak-ng's, or voices of real people speaking their own language) with
// unequal shares, turns of 2 to 30 s, every sentence unique; laid out with the pauses, back-channels and
// overlap of real talk, and heard through a louder voice, a telephone line, an MP3 file, a reverberant room, a
// crowd or music. Nothing of it is stored: the same seed makes the same meeting.

#include "GeneratedMusic.h"
#include "SyntheticConversation.h"
#include "VoiceSynthesis.h"
#include "platform/AudioDecoder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <tuple>

namespace generated_meetings {

constexpr int waveRate = speechSampleRate;
constexpr double charactersPerSecond = 18.0; // espeak-ng's default pace, to plan turn lengths

// The words of one language's meeting sentences (a subject, a verb with its object, and a time or none), and
// its back-channels.
struct SentenceGrammar {
    std::vector<const char *> subjects;
    std::vector<const char *> verbs;
    std::vector<const char *> objects;
    std::vector<const char *> times;
    QStringList backChannels;
};

// English for the espeak-ng voices and the English real ones; each other real voice speaks its own language,
// as it was recorded to.
inline const SentenceGrammar &sentenceGrammar(const QString &language)
{
    static const SentenceGrammar english{
        {"The design team", "Our biggest customer", "My manager", "The new intern", "Everyone in the office",
         "The finance department", "Our partner in Berlin", "The support group", "The board", "Half of the engineers",
         "The marketing people", "Our landlord", "The project lead", "The lab in Oslo", "The sales team",
         "Nobody on the call"},
        {"wants to review", "has already finished", "will present", "is still waiting for", "asked us about",
         "needs more time for", "was happy with", "cannot find", "should double check", "might postpone",
         "agreed to pay for", "is worried about", "promised to send", "has never seen", "will probably rewrite",
         "forgot to mention"},
        {"the quarterly budget", "the shipping schedule", "the new logo", "the printer contract", "the customer survey",
         "the training plan", "the hiring forecast", "the server migration", "the holiday calendar",
         "the pricing model", "the safety report", "the office move", "the product roadmap", "the meeting notes",
         "the travel policy", "the test results"},
        {"", "before Friday", "by the end of the month", "next week", "after the holidays", "this afternoon",
         "before the launch", "in the spring", "tomorrow morning", "later today", "over the weekend",
         "by Thursday noon", "after lunch", "in two weeks", "before the audit", "at the next review", "this quarter"},
        {QStringLiteral("Yeah."), QStringLiteral("Right."), QStringLiteral("Okay."), QStringLiteral("Mm-hmm."),
         QStringLiteral("Sure."), QStringLiteral("I see.")}};
    static const SentenceGrammar italian{
        {"Il gruppo di progetto", "Il nostro cliente principale", "Il mio responsabile", "Il nuovo stagista",
         "L'ufficio acquisti", "Il reparto finanziario", "Il nostro partner di Milano", "La squadra di supporto",
         "Il consiglio", "La responsabile del progetto", "Il laboratorio di Torino", "La squadra vendite"},
        {"vuole rivedere", "ha già finito", "presenterà", "sta ancora aspettando", "non trova", "dovrebbe controllare",
         "potrebbe rinviare", "ha promesso di mandare", "non ha mai visto", "riscriverà", "ha approvato",
         "deve preparare"},
        {"il bilancio trimestrale", "il calendario delle spedizioni", "il nuovo logo", "il contratto della stampante",
         "il sondaggio dei clienti", "il piano di formazione", "la migrazione dei server", "il modello dei prezzi",
         "il rapporto sulla sicurezza", "il trasloco dell'ufficio", "la tabella di marcia", "i verbali della riunione"},
        {"", "entro venerdì", "entro la fine del mese", "la settimana prossima", "dopo le vacanze", "oggi pomeriggio",
         "prima del lancio", "in primavera", "domani mattina", "nel fine settimana", "dopo pranzo"},
        {QStringLiteral("Sì."), QStringLiteral("Certo."), QStringLiteral("Va bene."), QStringLiteral("Esatto."),
         QStringLiteral("Capisco."), QStringLiteral("Giusto.")}};
    static const SentenceGrammar czech{
        {"Náš tým", "Náš největší zákazník", "Můj vedoucí", "Nový praktikant", "Finanční oddělení",
         "Náš partner v Brně", "Skupina podpory", "Představenstvo", "Vedoucí projektu", "Laboratoř v Olomouci",
         "Obchodní oddělení", "Celá kancelář"},
        {"chce zkontrolovat", "připravuje", "pořád čeká na", "nemůže najít", "musí poslat", "zítra představí",
         "znovu přepíše", "schválí", "odloží", "prověří", "potřebuje", "už dokončil"},
        {"čtvrtletní rozpočet", "plán dodávek", "nové logo", "smlouvu na tiskárnu", "průzkum zákazníků", "plán školení",
         "přesun serverů", "cenový model", "zprávu o bezpečnosti", "stěhování kanceláře", "zápis z porady",
         "výsledky testů"},
        {"", "do pátku", "do konce měsíce", "příští týden", "po prázdninách", "dnes odpoledne", "před spuštěním",
         "na jaře", "zítra ráno", "o víkendu", "po obědě"},
        {QStringLiteral("Jo."), QStringLiteral("Jasně."), QStringLiteral("Dobře."), QStringLiteral("Přesně."),
         QStringLiteral("Rozumím."), QStringLiteral("Aha.")}};
    static const SentenceGrammar finnish{
        {"Suunnittelutiimi", "Suurin asiakkaamme", "Esimieheni", "Uusi harjoittelija", "Talousosasto",
         "Kumppanimme Tampereella", "Tukiryhmä", "Hallitus", "Projektipäällikkö", "Laboratorio Oulussa", "Myyntitiimi",
         "Markkinointiosasto"},
        {"haluaa tarkastella", "odottaa yhä", "käsittelee", "kommentoi", "tutkii", "vastustaa", "kannattaa", "arvioi",
         "kehittää", "suunnittelee", "valmistelee", "esittelee"},
        {"neljännesvuoden budjettia", "toimitusaikataulua", "uutta logoa", "tulostinsopimusta", "asiakaskyselyä",
         "koulutussuunnitelmaa", "palvelinten siirtoa", "hinnoittelumallia", "turvallisuusraporttia",
         "toimiston muuttoa", "tuotesuunnitelmaa", "testituloksia"},
        {"", "ennen perjantaita", "kuun loppuun mennessä", "ensi viikolla", "lomien jälkeen", "tänään iltapäivällä",
         "ennen julkaisua", "keväällä", "huomenna aamulla", "viikonloppuna", "lounaan jälkeen"},
        {QStringLiteral("Joo."), QStringLiteral("Selvä."), QStringLiteral("Aivan."), QStringLiteral("Okei."),
         QStringLiteral("Niin."), QStringLiteral("Totta.")}};
    if (language == QLatin1String("it"))
        return italian;
    if (language == QLatin1String("cs"))
        return czech;
    if (language == QLatin1String("fi"))
        return finnish;
    return english;
}

// Sentences drawn from a small grammar, never the same one twice from one maker.
class SentenceMaker {
public:
    explicit SentenceMaker(quint32 seed)
        : m_random(seed)
    {
    }

    QString next(const QString &language = QStringLiteral("en"))
    {
        const SentenceGrammar &grammar = sentenceGrammar(language);
        for (;;) {
            auto pick = [&](const std::vector<const char *> &words) { return QString::fromUtf8(words[m_random() % words.size()]); };
            QString sentence = pick(grammar.subjects) + QLatin1Char(' ') + pick(grammar.verbs) + QLatin1Char(' ') + pick(grammar.objects);
            if (const QString time = pick(grammar.times); !time.isEmpty())
                sentence += QLatin1Char(' ') + time;
            sentence += QLatin1Char('.');
            if (m_used.insert(sentence).second)
                return sentence;
        }
    }

private:
    std::mt19937 m_random;
    std::set<QString> m_used;
};

// What a meeting holds: voices with their shares of the talk, and its turns of whole sentences.
struct MeetingScript {
    QStringList voices;
    std::vector<double> shares;
    struct Turn {
        int speaker = 0;
        QStringList sentences;
    };
    std::vector<Turn> turns;
    double plannedSeconds = 0;
    double lengthSeconds = 0; // where the meeting ends: the turn going on then is its last
};

// Voices speak at paces of their own, some well above and some below the planned characters per second: a
// script holds this much more than its length, and the meeting ends at its length whatever the pace.
constexpr double plannedTalkMargin = 1.3;

// `voices` talking for `seconds`: unequal shares (the busiest voice says several times what the quietest
// does), turns of 2 to 30 s, each next speaker one of the others, drawn by share.
inline MeetingScript planMeeting(const QStringList &voices, double seconds, quint32 seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    MeetingScript script;
    script.voices = voices;
    script.lengthSeconds = seconds;
    for (qsizetype voice = 0; voice < voices.size(); ++voice)
        script.shares.push_back(uniform(0.15, 1.0));
    SentenceMaker sentences(seed);
    int speaker = 0;
    while (script.plannedSeconds < plannedTalkMargin * seconds) {
        MeetingScript::Turn turn{speaker, {}};
        // Short turns are the most common, long ones happen: log-uniform between 2 and 30 s.
        const double target = 2.0 * std::pow(15.0, uniform(0, 1));
        double length = 0;
        while (turn.sentences.isEmpty() || length < target - 1.5) {
            turn.sentences.append(sentences.next(voiceLanguage(voices[speaker])));
            length += turn.sentences.back().size() / charactersPerSecond + 0.2;
        }
        script.plannedSeconds += length + 0.4;
        script.turns.push_back(turn);
        if (voices.size() > 1) {
            std::vector<double> weights = script.shares;
            weights[static_cast<size_t>(speaker)] = 0;
            speaker = std::discrete_distribution<int>(weights.begin(), weights.end())(random);
        }
    }
    return script;
}

// How the turns follow one another.
struct MeetingTiming {
    double shortestPause = 0.15;
    double longestPause = 1.0;
    double backChannelsPerMinute = 0;
    double overlappedTurnChanges = 0; // the share of turn changes where the next voice starts early
};

// How the meeting reaches the recording.
struct MeetingSound {
    double louderVoiceDecibels = 0; // the first voice this much louder than the others
    std::optional<double> babbleSnr;
    std::optional<double> musicSnr;
    generated_music::MusicKind music = generated_music::MusicKind::Band;
    QStringList soxEffects;     // applied to the whole mix (a room's reverb)
    bool telephone = false;     // 300-3400 Hz, 8 kHz mu-law
    bool mp3 = false;           // 32 kbit/s
};

// A condition and what the engine should reach in it: the share of meetings with the right speaker count
// and the largest mean error rate (none for the combination of everything).
struct MeetingCondition {
    std::string name;
    MeetingTiming timing;
    MeetingSound sound;
    double rightCountGoal = 0;
    double errorRateGoal = 1;

    // Music of a held-out kind is never heard while calibrating, as a held-out voice is never; the calibration's
    // kinds are heard on both sides, so that the held-out voices show what the music alone does.
    bool heardOn(bool heldOutSide) const
    {
        return heldOutSide || !sound.musicSnr || !generated_music::kindInfo(sound.music).heldOut;
    }
};

inline const std::vector<MeetingCondition> &meetingConditions()
{
    static const std::vector<MeetingCondition> conditions = [] {
        const MeetingTiming quick{0.0, 0.4, 0, 0};
        auto sound = [](auto &&change) {
            MeetingSound made;
            change(made);
            return made;
        };
        const QStringList reverb{QStringLiteral("reverb"), QStringLiteral("60"), QStringLiteral("50"), QStringLiteral("80")};
        std::vector<MeetingCondition> made{
            {"pauses 0.15-1 s", {}, {}, 13.0 / 15, 0.04},
            {"pauses 0-0.4 s", quick, {}, 13.0 / 15, 0.04},
            {"back-channels 1.8 a minute", {0.15, 1.0, 1.8, 0}, {}, 13.0 / 15, 0.04},
            {"overlap", {0.15, 1.0, 0, 0.6}, {}, 11.0 / 15, 0.12},
            {"one voice 15 dB louder", {}, sound([](MeetingSound &s) { s.louderVoiceDecibels = 15; }), 13.0 / 15, 0.04},
            {"telephone, 8 kHz mu-law", {}, sound([](MeetingSound &s) { s.telephone = true; }), 13.0 / 15, 0.04},
            {"MP3 32 kbit/s", {}, sound([](MeetingSound &s) { s.mp3 = true; }), 13.0 / 15, 0.04},
            {"reverb 60 50 80", {}, sound([&](MeetingSound &s) { s.soxEffects = reverb; }), 11.0 / 15, 0.10},
            {"8-talker babble, 10 dB SNR", {}, sound([](MeetingSound &s) { s.babbleSnr = 10; }), 13.0 / 15, 0.06},
            {"music, 10 dB SNR", {}, sound([](MeetingSound &s) { s.musicSnr = 10; }), 10.0 / 15, 0.15},
            // Babble and music together 10 dB below the speech.
            {"all combined", {0.0, 0.4, 1.8, 0.6}, sound([&](MeetingSound &s) {
                 s = {15, 13, 13, generated_music::MusicKind::Band, reverb, false, true};
             })},
        };
        // Each kind of music 10 and 15 dB below the speech.
        for (const generated_music::MusicKindInfo &kind : generated_music::musicKinds()) {
            for (const auto &[snr, rightCounts, errorRate] : {std::tuple{10.0, 12.0 / 15, 0.10}, std::tuple{15.0, 14.0 / 15, 0.05}}) {
                made.push_back({std::string(kind.heldOut ? "held-out" : "calibration") + " music: " + kind.name + ", "
                                    + std::to_string(int(snr)) + " dB SNR",
                                {},
                                sound([&](MeetingSound &s) {
                                    s.musicSnr = snr;
                                    s.music = kind.kind;
                                }),
                                rightCounts, errorRate});
            }
        }
        return made;
    }();
    return conditions;
}

// Each voice's sentences and back-channels, spoken once, at espeak-ng's rate.
struct SpokenMeeting {
    std::vector<std::vector<std::vector<qint16>>> turnSentences; // [turn][sentence]
    std::vector<std::vector<std::vector<qint16>>> backChannels;  // [voice][word]
};

inline const QStringList &backChannelWords(const QString &language)
{
    return sentenceGrammar(language).backChannels;
}

// Speaks through the conversation recorder, one sentence a turn, so that every sound comes trimmed as the
// other generated conversations' do.
inline Result<std::vector<std::vector<qint16>>> speakEach(const QStringList &voices,
                                                          const std::vector<std::pair<int, QString>> &lines)
{
    ConversationScript script;
    script.voices = voices;
    for (const auto &[voice, line] : lines)
        script.turns.push_back({voice, {line}, 0, 0});
    Result<RecordedConversation> recorded = recordConversation(script);
    if (!recorded)
        return std::unexpected(recorded.error());
    std::vector<std::vector<qint16>> sounds;
    for (RecordedConversation::Sentence &sentence : recorded->sentences)
        sounds.push_back(std::move(sentence.sound));
    return sounds;
}

inline Result<SpokenMeeting> speakMeeting(const MeetingScript &script)
{
    std::vector<std::pair<int, QString>> lines;
    for (const MeetingScript::Turn &turn : script.turns) {
        for (const QString &sentence : turn.sentences)
            lines.emplace_back(turn.speaker, sentence);
    }
    for (int voice = 0; voice < int(script.voices.size()); ++voice) {
        for (const QString &word : backChannelWords(voiceLanguage(script.voices[voice])))
            lines.emplace_back(voice, word);
    }
    Result<std::vector<std::vector<qint16>>> sounds = speakEach(script.voices, lines);
    if (!sounds)
        return std::unexpected(sounds.error());
    SpokenMeeting spoken;
    size_t next = 0;
    for (const MeetingScript::Turn &turn : script.turns) {
        auto &sentences = spoken.turnSentences.emplace_back();
        for (qsizetype index = 0; index < turn.sentences.size(); ++index)
            sentences.push_back(std::move((*sounds)[next++]));
    }
    for (qsizetype voice = 0; voice < script.voices.size(); ++voice) {
        auto &words = spoken.backChannels.emplace_back();
        for (qsizetype word = 0; word < backChannelWords(voiceLanguage(script.voices[voice])).size(); ++word)
            words.push_back(std::move((*sounds)[next++]));
    }
    return spoken;
}

// Sounds placed on the time line, and who speaks when.
struct MeetingLayout {
    struct Placed {
        int voice;
        size_t firstSample;
        const std::vector<qint16> *sound;
    };
    std::vector<Placed> sounds;
    std::vector<SpeakerSpan> turns;
    size_t sampleCount = 0;
    double overlappedSeconds = 0;
    double speechSeconds = 0;
};

inline MeetingLayout layOutMeeting(const MeetingScript &script, const SpokenMeeting &spoken, const MeetingTiming &timing,
                                   quint32 seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto samples = [](double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * waveRate); };
    size_t sentenceGaps = 0;
    for (const auto &turn : spoken.turnSentences)
        sentenceGaps += turn.size() - 1;
    // The chance that a gap inside a turn holds a back-channel, for the wanted rate over the planned length.
    const double backChannelChance =
        sentenceGaps > 0 ? std::min(1.0, timing.backChannelsPerMinute * script.plannedSeconds / 60 / double(sentenceGaps)) : 0;

    MeetingLayout layout;
    size_t end = samples(0.5);
    size_t lastSentenceStart = 0;
    for (size_t index = 0; index < script.turns.size(); ++index) {
        const int speaker = script.turns[index].speaker;
        size_t start = end + samples(uniform(timing.shortestPause, timing.longestPause));
        if (index > 0 && uniform(0, 1) < timing.overlappedTurnChanges) {
            // The next voice comes in before the last sentence ends, but not before it began.
            const double early = std::min(uniform(0.5, 3.0), 0.8 * double(end - lastSentenceStart) / waveRate);
            start = end - samples(early);
        }
        size_t turnStart = start;
        size_t at = start;
        const auto &sentences = spoken.turnSentences[index];
        for (size_t sentence = 0; sentence < sentences.size(); ++sentence) {
            if (sentence > 0) {
                at += samples(uniform(0.1, 0.3));
                if (script.voices.size() > 1 && uniform(0, 1) < backChannelChance) {
                    std::vector<double> weights = script.shares;
                    weights[static_cast<size_t>(speaker)] = 0;
                    const int listener = std::discrete_distribution<int>(weights.begin(), weights.end())(random);
                    const auto &words = spoken.backChannels[static_cast<size_t>(listener)];
                    const std::vector<qint16> &word = words[random() % words.size()];
                    layout.turns.push_back({speaker, double(turnStart) / waveRate, double(at) / waveRate});
                    at += samples(uniform(0.0, 0.15));
                    layout.sounds.push_back({listener, at, &word});
                    layout.turns.push_back({listener, double(at) / waveRate, double(at + word.size()) / waveRate});
                    at += word.size() + samples(uniform(0.0, 0.15));
                    turnStart = at;
                }
            }
            layout.sounds.push_back({speaker, at, &sentences[sentence]});
            lastSentenceStart = at;
            at += sentences[sentence].size();
        }
        layout.turns.push_back({speaker, double(turnStart) / waveRate, double(at) / waveRate});
        if (start < end)
            layout.overlappedSeconds += double(end - start) / waveRate;
        end = std::max(end, at);
        if (end >= samples(script.lengthSeconds))
            break;
    }
    layout.sampleCount = end + samples(0.5);
    for (const MeetingLayout::Placed &placed : layout.sounds)
        layout.speechSeconds += double(placed.sound->size()) / waveRate;
    return layout;
}

// Eight voices at once, each saying sentences back to back, equally loud: a loop of `seconds`.
inline Result<std::vector<float>> makeBabble(const QStringList &voices, double seconds, quint32 seed)
{
    SentenceMaker sentences(seed);
    std::vector<std::pair<int, QString>> lines;
    for (int voice = 0; voice < int(voices.size()); ++voice) {
        for (double planned = 0; planned < seconds + 5;) {
            lines.emplace_back(voice, sentences.next());
            planned += lines.back().second.size() / charactersPerSecond;
        }
    }
    const Result<std::vector<std::vector<qint16>>> sounds = speakEach(voices, lines);
    if (!sounds)
        return std::unexpected(sounds.error());
    const auto length = static_cast<size_t>(seconds * waveRate);
    std::vector<float> babble(length, 0.0f);
    std::vector<double> track(length);
    size_t next = 0;
    for (int voice = 0; voice < int(voices.size()); ++voice) {
        std::fill(track.begin(), track.end(), 0.0);
        size_t at = 0;
        for (; next < lines.size() && lines[next].first == voice; ++next) {
            for (qint16 sample : (*sounds)[next])
                track[at++ % length] += sample;
        }
        double power = 0;
        for (double sample : track)
            power += sample * sample;
        const double scale = power > 0 ? 1.0 / std::sqrt(power / double(length)) : 0;
        for (size_t index = 0; index < length; ++index)
            babble[index] += static_cast<float>(track[index] * scale);
    }
    return babble;
}

// Adds `loop` (read from a random point onwards, round and round) `snr` decibels below the speech's power.
inline void addBelowSpeech(std::vector<float> &mix, double speechPower, const std::vector<float> &loop, double snr,
                           std::mt19937 &random)
{
    double power = 0;
    for (float sample : loop)
        power += double(sample) * sample;
    power /= double(std::max<size_t>(loop.size(), 1));
    if (power <= 0)
        return;
    const double scale = std::sqrt(speechPower / power * std::pow(10.0, -snr / 10));
    size_t at = random() % loop.size();
    for (float &sample : mix) {
        sample += static_cast<float>(scale * loop[at]);
        at = (at + 1) % loop.size();
    }
}

inline VoidResult runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    if (!tool.waitForStarted(10000) || !tool.waitForFinished(600000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        return std::unexpected(Error::failure(QStringLiteral("%1 failed").arg(program)));
    return {};
}

// The meeting as the engine gets it: mixed, passed through the condition's room, line and file, written to a
// file in `scratch` and decoded as the service decodes.
inline Result<std::vector<float>> recordMeeting(const MeetingLayout &layout, const MeetingSound &sound,
                                                const std::vector<float> &babble, const std::vector<float> &music,
                                                const QString &scratch, quint32 seed)
{
    std::mt19937 random(seed);
    std::vector<float> mix(layout.sampleCount, 0.0f);
    double speechEnergy = 0;
    size_t speechSamples = 0;
    const double quieter = std::pow(10.0, -sound.louderVoiceDecibels / 20);
    for (const MeetingLayout::Placed &placed : layout.sounds) {
        const double gain = (placed.voice == 0 ? 1.0 : quieter) / 32768.0;
        for (size_t index = 0; index < placed.sound->size(); ++index) {
            const double sample = gain * (*placed.sound)[index];
            mix[placed.firstSample + index] += static_cast<float>(sample);
            speechEnergy += sample * sample;
        }
        speechSamples += placed.sound->size();
    }
    const double speechPower = speechEnergy / double(std::max<size_t>(speechSamples, 1));
    if (sound.babbleSnr)
        addBelowSpeech(mix, speechPower, babble, *sound.babbleSnr, random);
    if (sound.musicSnr)
        addBelowSpeech(mix, speechPower, music, *sound.musicSnr, random);
    std::normal_distribution<double> floorNoise(0.0, 0.0005);
    float peak = 0;
    for (float &sample : mix) {
        sample += static_cast<float>(floorNoise(random));
        peak = std::max(peak, std::abs(sample));
    }
    for (float &sample : mix)
        sample *= 0.5f / std::max(peak, 1e-6f);

    const QString raw = QDir(scratch).filePath(QStringLiteral("meeting.f32"));
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(mix.data()), qint64(mix.size() * sizeof(float)))
            != qint64(mix.size() * sizeof(float)))
        return std::unexpected(Error::failure(QStringLiteral("could not write %1").arg(raw)));
    file.close();
    std::vector<float>().swap(mix);

    const QString wave = QDir(scratch).filePath(QStringLiteral("meeting.wav"));
    // Repeatable: the same meeting gets the same dither.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-R"), QStringLiteral("-G"), QStringLiteral("-t"), QStringLiteral("f32"),
                          QStringLiteral("-r"), QString::number(waveRate), QStringLiteral("-c"), QStringLiteral("1"), raw};
    if (sound.telephone)
        arguments << QStringLiteral("-r") << QStringLiteral("8000") << QStringLiteral("-e") << QStringLiteral("mu-law");
    else
        arguments << QStringLiteral("-b") << QStringLiteral("16");
    arguments << wave << sound.soxEffects;
    if (sound.telephone)
        arguments << QStringLiteral("sinc") << QStringLiteral("300-3400");
    if (VoidResult mixed = runTool(QStringLiteral("sox"), arguments); !mixed)
        return std::unexpected(mixed.error());
    QString heard = wave;
    if (sound.mp3) {
        heard = QDir(scratch).filePath(QStringLiteral("meeting.mp3"));
        if (VoidResult encoded = runTool(QStringLiteral("ffmpeg"),
                                         {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                                          QStringLiteral("error"), QStringLiteral("-i"), wave, QStringLiteral("-b:a"),
                                          QStringLiteral("32k"), heard});
            !encoded)
            return std::unexpected(encoded.error());
    }
    return AudioDecoder::decode(heard, std::nullopt);
}

} // namespace generated_meetings
