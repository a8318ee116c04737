// Writes the data file exactly as the game does, so that a reader that is not
// ours can check it:
//   write_data_file FOLDER                  an empty record
//   write_data_file FOLDER key=value ...    a record with these percentages
//   write_data_file FOLDER --absent         no record at all
#include "app/GameSettings.h"
#include "kit/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--absent | key=value ...]\n", argv[0]);
        return 2;
    }
    kit::Paths::setDocumentsDirectory(argv[1]);
    GameSettings settings;
    GameStatistics record;
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--absent") {
            settings.setPreviousScore(std::nullopt);
            continue;
        }
        auto equals = argument.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "not key=value: %s\n", argv[i]);
            return 2;
        }
        record[argument.substr(0, equals)] = std::strtof(argument.c_str() + equals + 1, nullptr);
    }
    if (settings.previousScore())
        settings.setPreviousScore(record);
    settings.saveData();
    return 0;
}
