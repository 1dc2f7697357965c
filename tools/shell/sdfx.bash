# bash completion for sdfx
_sdfx() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W 'info list test extract cat verify --help --version' -- "$cur"))
    return
  fi
  case $prev in
    --password-file | --ca) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -o | --output) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --threads) return ;;
  esac
  if [[ $cur == -* ]]; then
    local options='--password-file --help'
    case ${COMP_WORDS[1]} in
      list) options+=' --json' ;;
      extract) options+=' -o --output --overwrite --skip-existing --no-space-check --threads' ;;
      verify) options+=' --ca' ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _sdfx sdfx
