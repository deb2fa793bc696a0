#include "racers/RandomAINameManager.h"

#include "racers/UtilHelper.h"

const std::vector<std::string>& RandomAINameManager::Table() {
    // The content generator reads the quoted names below to cut the name font down to their
    // glyphs: keep one name per literal.
    static const std::vector<std::string> table = {
    // masculine English given names
    "Aiden", "Alex", "Andrew", "Anthony", "Austin", "Benjamin", "Blake", "Brandon", "Caleb", "Carter",
    "Charlie", "Chris", "Cole", "Connor", "Daniel", "David", "Dylan", "Eli", "Ethan", "Evan", "Finn",
    "Gabriel", "Gavin", "Henry", "Hunter", "Ian", "Isaac", "Jack", "Jacob", "Jake", "James", "Jason",
    "Jayden", "Jordan", "Joseph", "Josh", "Julian", "Kevin", "Kyle", "Leo", "Liam", "Logan", "Lucas", "Luke",
    "Mason", "Matt", "Max", "Michael", "Nathan", "Nick", "Noah", "Oliver", "Owen", "Ryan", "Sam", "Sean",
    "Thomas", "Tyler", "Victor", "Will", "Wyatt", "Zach",
    // Chinese masculine given names
    "浩然", "子轩", "宇航", "俊杰", "志强", "建华", "国强", "伟", "明轩", "天佑", "博文", "家豪", "晨阳", "浩宇", "子豪", "文杰", "建国", "俊豪",
    "思远", "嘉懿",
    // Japanese masculine given names
    "はると", "ゆうと", "そうた", "ゆいと", "りく", "はやと", "たくみ", "れん", "こうき", "ひなた", "かいと",
    // Korean masculine given names
    "민준", "서준", "도윤", "예준", "시우", "하준", "주원", "지호", "지후", "준우",
    // masculine nicknames
    "Baller", "Blade", "Bolt", "Boss", "Brick", "Bullet", "Champ", "Chief", "Dash", "Diesel", "Flash",
    "Ghost", "Hawk", "Jet", "Maverick", "Rocket", "Rex", "Slick", "Tank", "Thunder", "Titan", "Turbo",
    "Viper", "Wiz",
    // feminine English given names
    "Abigail", "Addison", "Alice", "Amelia", "Anna", "Aria", "Aubrey", "Ava", "Bella", "Brooke", "Camila",
    "Chloe", "Claire", "Daisy", "Ella", "Ellie", "Emily", "Emma", "Eva", "Faith", "Gianna", "Grace", "Hailey",
    "Hannah", "Harper", "Hazel", "Isabella", "Ivy", "Jade", "Jasmine", "Jordan", "Julia", "Kate", "Kayla",
    "Layla", "Leah", "Lily", "Lucy", "Madison", "Maya", "Mia", "Natalie", "Nora", "Olivia", "Paige",
    "Penelope", "Quinn", "Riley", "Rose", "Ruby", "Sadie", "Sarah", "Savannah", "Scarlett", "Sophia",
    "Sophie", "Stella", "Taylor", "Violet", "Willow", "Zoe",
    // Chinese feminine given names (one twice in a row)
    "秀英", "丽", "静", "敏", "燕", "艳", "娟", "霞", "芳", "婷", "婷", "雪", "慧", "颖", "琳", "欣怡", "梓涵", "诗涵", "雨桐", "可馨",
    // Japanese feminine given names
    "さくら", "ゆい", "あおい", "ひな", "めい", "ゆな", "りこ", "ひなた", "みお", "えま", "こはる",
    // Korean feminine given names
    "서연", "서윤", "지우", "하윤", "민서", "하은", "지유", "윤서", "채원", "수아",
    // feminine nicknames
    "Blaze", "Candy", "Cherry", "Comet", "Crystal", "Dazzle", "Diamond", "Echo", "Fury", "Gem", "Honey",
    "Jinx", "Luna", "Nova", "Pixie", "Raven", "Roxy", "Shadow", "Siren", "Sparkle", "Star", "Storm", "Sunny",
    "Venus",
    };
    return table;
}

RandomAINameManager::RandomAINameManager() : m_nameList(Table()) {}

void RandomAINameManager::Init() {
    // A generator of its own: the shared one's stream lays out the first levels' races, and
    // a draw from it here would move every opponent of them.
    m_random.Seed(VNGameplay::UtilHelper::ClockMilliseconds());
    VNGameplay::UtilHelper::Shuffle(m_nameList, m_random);
}

std::string RandomAINameManager::GetRandomName() {
    std::string name = m_nameList[static_cast<size_t>(m_currentIndex)];
    m_currentIndex += 1;
    if (m_currentIndex >= static_cast<int>(m_nameList.size())) m_currentIndex = 0;
    return name;
}
