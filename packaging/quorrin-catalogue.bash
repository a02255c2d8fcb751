# bash completion for quorrin-catalogue: commands, each command's options, the values of
# --format and --score, and file names of the kind each argument takes.

_quorrin_catalogue() {
    local cur prev words cword
    _init_completion || return

    # The command (and the kind of import) are the first words that are not options.
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case "${words[i]}" in
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=${words[i]}
                elif [[ $command == import ]]; then
                    command="import ${words[i]}"
                    break
                else
                    break
                fi
                ;;
        esac
    done

    case "$prev" in
        --format)
            COMPREPLY=($(compgen -W "table csv json" -- "$cur"))
            return
            ;;
        --score)
            COMPREPLY=($(compgen -W "min mean" -- "$cur"))
            return
            ;;
        --by)
            COMPREPLY=($(compgen -W "closest design" -- "$cur"))
            return
            ;;
        --motors | --mission)
            _filedir csv
            return
            ;;
        --plot)
            _filedir '@(png|pdf)'
            return
            ;;
        -o | --output)
            if [[ $command == export ]]; then
                _filedir -d
            else
                _filedir xlsx
            fi
            return
            ;;
        --thrust | --velocity | --point | --density | --altitude | --temperature | --top | \
            --within | --size | --diameter | --pitch | --poles | --name | --max-rpm | \
            --max-extrapolation | --max-tip-mach | \
            --rotors | --mass | \
            --motor | --voltage | --battery | --capacity | --usable | --cell-voltage | \
            --cell-resistance | --battery-resistance | --battery-max-current | --c-rating | \
            --esc-efficiency | --esc-resistance)
            # A number or a text of the user's own.
            return
            ;;
    esac

    local options
    case "$command" in
        "")
            COMPREPLY=($(compgen -W "import check export install rank --help" -- "$cur"))
            return
            ;;
        import)
            COMPREPLY=($(compgen -W "uiuc csv apc --help" -- "$cur"))
            return
            ;;
        "import uiuc") options="--output -o --quiet -q --verbose -v --strict --help" ;;
        "import apc") options="--output -o --quiet -q --verbose -v --strict --help" ;;
        "import csv")
            options="--output -o --diameter --pitch --density --poles --quiet -q --strict --help"
            ;;
        export) options="--output -o --quiet -q --help" ;;
        check) options="--json --strict --help" ;;
        install) options="--shipped --help" ;;
        rank)
            options="--thrust --velocity --point --density --altitude --temperature --top
                --within --format --score --plot --size --by --diameter --pitch --name
                --max-rpm --max-extrapolation --max-tip-mach --rotors --mass --motor --motors --voltage --battery --capacity --usable
                --cell-voltage --cell-resistance --battery-resistance --battery-max-current
                --c-rating --esc-efficiency --esc-resistance --mission --help"
            ;;
        *) return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case "$command" in
        "import uiuc" | "import apc") _filedir ;;
        "import csv") _filedir csv ;;
        *) _filedir xlsx ;;
    esac
} &&
    complete -F _quorrin_catalogue quorrin-catalogue
